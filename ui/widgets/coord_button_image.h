#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui/framework/widget_kind.h"

namespace keydeck {

class ResourceIndex;

struct UiContext;

// The id that addresses every key of the picture.
inline constexpr int32_t kAllButtons = 0x7FFFFFFF;

// One key of the keyboard picture.
struct CoordButton {
    int32_t id = -1;  // virtual-key code (plus the extended flag)
    int32_t va = -1;
    QString name;
    int32_t left = 0;  // widget coordinates; right and bottom exclusive
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    uint32_t color = 0x00FFFFFF;  // 0xAABBGGRR
    QString text;                 // tooltip set by the program
    bool checked = false;
    bool hover = false;
    bool pressed = false;

    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

inline constexpr uint32_t kDefaultButtonColor = 0x00FFFFFF;

// The coordinates file's "color": blanks and "#" removed, then hexadecimal.
uint32_t ParseButtonColor(const std::string& text);
// The coordinates file's "rect" "x,y,w,h" (blanks removed) into the key.
void ParseButtonRect(const std::string& text, CoordButton& button);
// The keys of a coordinates file in document order; empty when it does not load.
std::vector<CoordButton> ReadCoordButtons(const std::filesystem::path& file);
// 0xAABBGGRR as a QColor.
QColor ButtonColorToQColor(uint32_t color);

class ICoordButtonClickListener {
public:
    virtual ~ICoordButtonClickListener() = default;
    // True when the listener handled the click; the picture then leaves its
    // selection alone. `flags` are the mouse message's key-state flags.
    virtual bool OnCoordButtonClick(int32_t id, QString name, bool up, uint32_t flags,
                                    QPoint point) = 0;
};

// Mouse key-state flags in the layout the listeners expect.
enum MouseKeyFlags : uint32_t {
    kMkLButton = 0x1,
    kMkRButton = 0x2,
    kMkShift = 0x4,
    kMkControl = 0x8,
    kMkMButton = 0x10,
};

// The keyboard picture ("cbimg"): keys from a coordinates file, hover and
// checked pictures, tooltips, selection and one click listener.
class CoordButtonImage final : public QWidget, public IWidgetKind {
    Q_OBJECT
    // The ring around the key that has the keyboard focus; the theme sets it.
    Q_PROPERTY(QColor focusColor READ FocusColor WRITE SetFocusColor)
public:
    enum SelectionMode { kNoSelection = 0, kSingleSelection = 1, kMultipleSelection = 2 };

    explicit CoordButtonImage(QWidget* parent = nullptr);
    CoordButtonImage(UiContext& context, QWidget* parent) : CoordButtonImage(parent) {
        SetContext(context);
    }
    void SetContext(UiContext& context) override { context_ = &context; }

    bool IsClass(QStringView tag) const override;
    AttributeResult SetAttribute(QStringView name, const QString& value) override;
    void OnCreated() override;

    void SetClickListener(ICoordButtonClickListener* listener) { listener_ = listener; }
    bool GetButton(int32_t id, CoordButton* out) const;
    void SetButtonText(int32_t id, const QString& text);
    void SetButtonChecked(int32_t id, bool checked);
    void ToggleButtonChecked(int32_t id);

    const std::vector<CoordButton>& Buttons() const { return buttons_; }
    // A click on the key at `index` of Buttons(), as the mouse gives it: for
    // assistive technology, which presses keys by their action.
    void ClickButton(size_t index);
    int SelectionModeValue() const { return mode_; }
    QSize sizeHint() const override;

    // The key the keyboard works on: arrows move it, Enter or Space click it.
    // -1 when no key has it yet.
    int FocusedIndex() const { return focused_; }
    void SetFocusedIndex(size_t index);
    // Moves the focus to the key of `code` as the keyboard hook computes it
    // (a picture that names a key without its extended flag still matches);
    // false when the picture has no such key.
    bool FocusButtonByCode(int32_t code);

    // What a key is assigned to, as screen readers say it after the key's
    // name; empty for a key without an assignment. Set by the window.
    using AssignmentDescriber = std::function<QString(int32_t id)>;
    void SetAssignmentDescriber(AssignmentDescriber describer);
    // What assistive technology says for the key at `index`: its spoken name,
    // and its assignment when it has one.
    QString SpokenText(size_t index) const;
    // The key's place for assistive technology: its row and where in it.
    QString SpokenPlace(size_t index) const;

    QColor FocusColor() const { return focusColor_; }
    void SetFocusColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CoordButton* FirstHit(QPoint point);
    void ApplySelection(CoordButton& hit);
    void NotifyChecked();
    // Tells assistive technology which key has the focus now.
    void AnnounceFocus();
    // Tells it that the texts of the key with `id` (or of all) changed.
    void AnnounceTextChange(int32_t id);
    // The key the focus lands on when the picture gets it without one.
    size_t DefaultFocus() const;
    template <class Fn>
    void ForButtons(int32_t id, Fn fn);

    // A picture decoded when first painted: at start-up most keys are neither
    // hovered nor checked, and a start into the tray shows no keyboard at all;
    // decoding is most of the window's start-up cost. One decoded ahead
    // (ResourceIndex::Prefetch) is taken at once.
    class LazyPicture {
    public:
        // False (the previous picture stays) when `name` is no picture.
        bool Set(const ResourceIndex& resources, QStringView name);
        const QPixmap& Get() const;
        // The size its header gives, without decoding it.
        QSize Size() const { return decoded_ ? picture_.size() : size_; }
        // Lets the pixels go; the next Get() decodes the picture again.
        void Release() {
            picture_ = QPixmap();
            decoded_ = false;
        }

    private:
        const ResourceIndex* resources_ = nullptr;
        QString name_;
        QSize size_;
        mutable QPixmap picture_;
        mutable bool decoded_ = false;
    };

    UiContext* context_ = nullptr;
    LazyPicture bg_;
    LazyPicture chking_;
    LazyPicture chked_;
    std::vector<CoordButton> buttons_;
    int mode_ = kNoSelection;
    QString crdxml_;
    bool loaded_ = false;
    ICoordButtonClickListener* listener_ = nullptr;
    int focused_ = -1;
    QColor focusColor_{0xFB, 0xBF, 0x24};
    AssignmentDescriber describer_;
};

}  // namespace keydeck
