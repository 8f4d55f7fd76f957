#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <functional>
#include <pugixml.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "stores/app_settings.h"
#include "tests/ui/ui_fixture.h"
#include "ui/framework/menu.h"
#include "ui/framework/widget_ids.h"
#include "ui/framework/widget_kind.h"
#include "ui/framework/widget_lookup.h"
#include "ui/main_window/main_dlg.h"
#include "ui/widgets/coord_button_image.h"

namespace keydeck {
namespace {

struct Required {
    const char* name;
    const char* kind;
};

// Every widget the main window and its panels look up, with its kind.
const Required kMainWidgets[] = {
    {"title", "window"},
    {"btn_more", "imgbtn"},
    {"btn_min", "button"},
    {"btn_close", "button"},
    {"zh_cn", "button"},
    {"jp", "button"},
    {"img_keyboard", "cbimg"},
    {"cbx_color_effect", "combobox"},
    {"tab_color_effect", "tabctrl"},
    {"cbx_in_lv", "combobox"},
    {"bar_general_speed_0", "sliderbar"},
    {"bar_const_brightness_0", "sliderbar"},
    {"radio_direction_left_0", "radio"},
    {"radio_direction_right_0", "radio"},
    {"bar_general_speed_1", "sliderbar"},
    {"bar_const_brightness_1", "sliderbar"},
    {"bar_const_brightness_2", "sliderbar"},
    {"bar_general_speed_3", "sliderbar"},
    {"bar_const_brightness_3", "sliderbar"},
    {"radio_loader_left_3", "radio"},
    {"radio_loader_center_3", "radio"},
    {"radio_loader_right_3", "radio"},
    {"btn_restore_factory", "button"},
    {"version", "text"},
    {"cbx_side_color_effect", "combobox"},
    {"text_side_brightness", "window"},
    {"bar_side_brightness", "sliderbar"},
    {"tray", "shellnotifyicon"},
    {"logo", "anmimg"},
};

// Every widget of the macro editor and its lists' row templates.
const Required kMacroWidgets[] = {
    {"btnMin", "button"},
    {"btnRestore", "button"},
    {"btnCancel", "button"},
    {"btnOK", "button"},
    {"btnDelete", "button"},
    {"text_recording_keys", "text"},
    {"tab_macro_mode_selection", "tabctrl2"},
    {"item_up", "button"},
    {"item_down", "button"},
    {"item_delete", "button"},
    {"item_clear", "button"},
    {"groupDel", "button"},
    {"groupAdd", "button"},
    {"groupImport", "button"},
    {"groupExport", "button"},
    {"macro_group", "listview"},
    {"group_name", "edit"},
    {"key_info", "mclistview"},
    {"col1", "window"},
    {"col2", "window"},
    {"col3", "window"},
    {"col4", "window"},
    {"key_code", "text"},
    {"key_name", "text"},
    {"key_state", "text"},
    {"key_delay", "editex"},
    {"edit_macro_repeat_times", "edit"},
    {"edit_macro_delay_time", "edit"},
    {"chk_macro_realy_delay", "radio"},
    {"chk_macro_fixed_delay", "radio"},
    {"chk_macro_no_delay", "radio"},
    {"chk_macro_record", "checkex"},
    {"chk_single_record", "checkex"},
    {"edit_single_key", "text"},
    {"cmb_media_keys", "combobox"},
    {"cmb_function_keys", "combobox"},
    {"cmb_profiles", "combobox"},
    {"cmb_macro_play", "combobox"},
};

using LayoutTest = UiFixture;

// What a user meets of each widget: kind, name, texts and list entries.
QStringList Describe(const QWidget* root) {
    QStringList lines;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        QString line = QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName() +
                       u'|' + w->toolTip() + u'|' + w->accessibleName();
        if (const auto* label = qobject_cast<const QLabel*>(w)) line += u'|' + label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            line += u'|' + button->text();
        if (const auto* edit = qobject_cast<const QLineEdit*>(w)) line += u'|' + edit->text();
        if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i) line += u'|' + combo->itemText(i);
        }
        lines.push_back(line);
    }
    return lines;
}

TEST_F(LayoutTest, MainWindowHoldsEveryWidgetWithItsKind) {
    auto root = LoadLayout(u"LAYOUT:XML_MAINWND");
    ASSERT_NE(root, nullptr);
    for (const auto& [name, kind] : kMainWidgets) {
        EXPECT_NE(FindWidget(root.get(), QString::fromLatin1(name), QString::fromLatin1(kind)),
                  nullptr)
            << name << " as " << kind;
    }
    auto* tabs = FindWidgetAs<QTabWidget>(root.get(), u"tab_color_effect", u"tabctrl");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 4);
}

TEST_F(LayoutTest, MacroEditorHoldsEveryWidgetWithItsKind) {
    auto root = LoadLayout(u"LAYOUT:macro");
    ASSERT_NE(root, nullptr);
    for (const auto& [name, kind] : kMacroWidgets) {
        EXPECT_NE(FindWidget(root.get(), QString::fromLatin1(name), QString::fromLatin1(kind)),
                  nullptr)
            << name << " as " << kind;
    }
    auto* tabs = FindWidgetAs<QTabWidget>(root.get(), u"tab_macro_mode_selection", u"tabctrl");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 5);  // macro, key, media, combination, switch profile
    for (int i = 0; i < tabs->count(); ++i) EXPECT_TRUE(IsWidgetKind(tabs->widget(i), u"page2"));
}

TEST_F(LayoutTest, EveryNamedWidgetOfTheLayoutsFindsItsId) {
    auto main = LoadLayout(u"LAYOUT:XML_MAINWND");
    auto macro = LoadLayout(u"LAYOUT:macro");
    int found = 0;
    for (const auto& entry : WidgetIdTable()) {
        const QString name = QString::fromUtf8(entry.name.data(), entry.name.size());
        for (QWidget* root : {main.get(), macro.get()}) {
            if (root->findChild<QWidget*>(name) == nullptr) continue;
            EXPECT_EQ(FindWidget(root, entry.id, u"window"), FindWidget(root, name, u"window"));
            ++found;
        }
    }
    // Everything but "_name_start" and the message box's own names.
    EXPECT_GE(found, 58);
}

TEST_F(LayoutTest, LookupByIdChecksTheKind) {
    auto root = LoadLayout(u"LAYOUT:XML_MAINWND");
    EXPECT_NE(FindWidgetAs<CoordButtonImage>(root.get(), 0x10003, u"cbimg"), nullptr);
    EXPECT_NE(FindWidget(root.get(), 0x10004, u"combobox"), nullptr);
    EXPECT_EQ(FindWidget(root.get(), 0x10004, u"sliderbar"), nullptr);
    EXPECT_EQ(FindWidget(root.get(), u"cbx_color_effect", u"cbimg"), nullptr);
    EXPECT_EQ(FindWidget(root.get(), u"no_such_widget", u"window"), nullptr);
    EXPECT_EQ(FindWidget(root.get(), 0x7000, u"window"), nullptr);
    EXPECT_EQ(WidgetIdOf(u"btnDelete"), 0x1003B);
}

TEST_F(LayoutTest, MissingLayoutBuildsNothingAndSaysSo) {
    const LayoutBuilder layouts(CompiledLayouts(), context_);
    EXPECT_EQ(layouts.Build(u"LAYOUT:none"), nullptr);
    EXPECT_GT(layouts.LastProblemCount(), 0);
}

// The layout file as written: every widget's kind and name, its own texts,
// the theme, title and sizes of its top widget.
struct LayoutSource {
    struct Widget {
        QString className;
        QString name;
        std::vector<std::pair<QString, QString>> texts;  // property, English text
    };
    std::vector<Widget> widgets;
    QString theme;
    QString title;
    QSize minimumSize;
    QSize size;
};

LayoutSource ReadLayoutSource(const QByteArray& bytes) {
    LayoutSource source;
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                         pugi::parse_default | pugi::parse_ws_pcdata)) {
        return source;
    }
    const pugi::xml_node top = doc.child("ui").child("widget");
    const auto text = [](pugi::xml_node node) { return QString::fromUtf8(node.child_value()); };
    for (const pugi::xml_node property : top.children("property")) {
        const std::string_view name = property.attribute("name").as_string();
        if (name == "styleSheet") source.theme = text(property.child("string"));
        if (name == "windowTitle") source.title = text(property.child("string"));
        if (name == "minimumSize") {
            source.minimumSize = QSize(property.child("size").child("width").text().as_int(),
                                       property.child("size").child("height").text().as_int());
        }
        if (name == "geometry") {
            source.size = QSize(property.child("rect").child("width").text().as_int(),
                                property.child("rect").child("height").text().as_int());
        }
    }
    for (const pugi::xpath_node found : doc.select_nodes("//widget")) {
        const pugi::xml_node widget = found.node();
        LayoutSource::Widget entry{QString::fromUtf8(widget.attribute("class").as_string()),
                                   QString::fromUtf8(widget.attribute("name").as_string()),
                                   {}};
        for (const pugi::xml_node property : widget.children("property")) {
            const std::string_view name = property.attribute("name").as_string();
            if (name == "text" || name == "toolTip" || name == "accessibleName") {
                entry.texts.emplace_back(QString::fromUtf8(name.data(), name.size()),
                                         text(property.child("string")));
            }
        }
        source.widgets.push_back(std::move(entry));
    }
    return source;
}

TEST_F(LayoutTest, EveryLayoutIsBuiltAsItsFileDescribesIt) {
    for (const auto resource : {u"LAYOUT:XML_MAINWND", u"LAYOUT:macro"}) {
        SCOPED_TRACE(QString::fromUtf16(resource).toStdString());
        const LayoutSource source = ReadLayoutSource(resources_.Read(resource));
        ASSERT_GT(source.widgets.size(), 20u);
        ASSERT_FALSE(source.theme.isEmpty());
        const LayoutBuilder layouts(CompiledLayouts(), context_);
        QWidget window;
        QWidget* content = layouts.BuildInto(resource, window);
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(window.styleSheet(), source.theme);
        EXPECT_EQ(window.windowTitle(), source.title);
        EXPECT_EQ(window.minimumSize(), source.minimumSize);
        EXPECT_EQ(window.size(), source.size);
        for (const LayoutSource::Widget& widget : source.widgets) {
            const QWidget* built = widget.name == source.widgets.front().name
                                       ? content
                                       : content->findChild<QWidget*>(widget.name);
            ASSERT_NE(built, nullptr) << widget.name.toStdString();
            EXPECT_EQ(QString::fromLatin1(built->metaObject()->className()), widget.className)
                << widget.name.toStdString();
            for (const auto& [property, text] : widget.texts) {
                EXPECT_EQ(built->property(property.toLatin1().constData()).toString(), text)
                    << widget.name.toStdString() << ' ' << property.toStdString();
            }
        }
    }
}

TEST_F(LayoutTest, BuildIntoPutsTheThemeOnTheWindowAndKeepsTheLayout) {
    for (const auto resource : {u"LAYOUT:XML_MAINWND", u"LAYOUT:macro"}) {
        SCOPED_TRACE(QString::fromUtf16(resource).toStdString());
        const LayoutBuilder layouts(CompiledLayouts(), context_);
        const auto reference = layouts.Build(resource);
        ASSERT_NE(reference, nullptr);
        ASSERT_FALSE(reference->styleSheet().isEmpty());
        QWidget window;
        QWidget* content = layouts.BuildInto(resource, window);
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(layouts.LastProblemCount(), 0);
        EXPECT_EQ(content->parentWidget(), &window);
        // The theme lives once, on the window, where its menus and boxes find it.
        EXPECT_EQ(window.styleSheet(), reference->styleSheet());
        EXPECT_TRUE(content->styleSheet().isEmpty());
        EXPECT_EQ(window.windowTitle(), reference->windowTitle());
        EXPECT_EQ(window.minimumSize(), reference->minimumSize());
        EXPECT_EQ(Describe(content), Describe(reference.get()));
    }
}

// How the theme dresses each widget: size, font and colours.
QStringList Dressing(QWidget* root) {
    QStringList lines;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        // A list's popup is made when the style changes or when it first opens.
        if (w->window() != root->window()) continue;
        // A header keeps the size it had without a model until the editor gives it one.
        if (qobject_cast<QHeaderView*>(w) != nullptr) continue;
        w->ensurePolished();
        const QSize hint = w->sizeHint();
        lines.push_back(QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName() +
                        u' ' + QString::number(hint.width()) + u'x' +
                        QString::number(hint.height()) + u' ' + w->font().toString() + u' ' +
                        w->palette().color(w->foregroundRole()).name() + u' ' +
                        w->palette().color(w->backgroundRole()).name());
    }
    return lines;
}

TEST_F(LayoutTest, BuildIntoDressesEveryWidgetAsTheLayoutsOwnThemeWould) {
    for (const auto resource : {u"LAYOUT:XML_MAINWND", u"LAYOUT:macro"}) {
        SCOPED_TRACE(QString::fromUtf16(resource).toStdString());
        const LayoutBuilder layouts(CompiledLayouts(), context_);
        // The plain way: the theme set on the window once everything is made.
        QWidget referenceWindow;
        const auto reference = layouts.Build(resource, &referenceWindow);
        ASSERT_NE(reference, nullptr);
        const QString theme = reference->styleSheet();
        reference->setStyleSheet(QString());
        referenceWindow.setStyleSheet(theme);
        QWidget window;
        QWidget* content = layouts.BuildInto(resource, window);
        ASSERT_NE(content, nullptr);
        const QStringList got = Dressing(content);
        const QStringList want = Dressing(reference.get());
        ASSERT_EQ(got.size(), want.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i].toStdString(), want[i].toStdString());
    }
}

TEST_F(LayoutTest, BuildIntoAMissingLayoutLeavesTheWindowAsItWas) {
    const LayoutBuilder layouts(CompiledLayouts(), context_);
    QWidget window;
    window.setStyleSheet(QStringLiteral("QWidget { color: red; }"));
    EXPECT_EQ(layouts.BuildInto(u"LAYOUT:none", window), nullptr);
    EXPECT_GT(layouts.LastProblemCount(), 0);
    EXPECT_EQ(window.styleSheet(), QStringLiteral("QWidget { color: red; }"));
    EXPECT_TRUE(window.children().isEmpty());
}

#ifdef __linux__
TEST_F(LayoutTest, BuildingALayoutRunsNoDesignerPlugin) {
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    ASSERT_NE(LoadLayout(u"LAYOUT:XML_MAINWND"), nullptr);
    EXPECT_EQ(QCoreApplication::libraryPaths(), libraryPaths);
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("/designer/")) << "a Designer plugin was loaded";
}
#endif

TEST_F(LayoutTest, LanguageSwitchRetranslatesALoadedWindow) {
    auto root = LoadLayout(u"LAYOUT:XML_MAINWND");
    auto* label = root->findChild<QLabel*>(QStringLiteral("text_side_brightness"));
    auto* tabs = root->findChild<QTabWidget*>(QStringLiteral("tab_color_effect"));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(Translators().SetLanguage(resources_, true));
    QCoreApplication::processEvents();
    EXPECT_EQ(label->text(), QString::fromUtf8("亮度"));
    EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("呼吸"));
    ASSERT_TRUE(Translators().SetLanguage(resources_, false));
    QCoreApplication::processEvents();
    EXPECT_EQ(label->text(), QStringLiteral("Brightness"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Breathing"));
}

TEST_F(LayoutTest, BothTablesTranslateTheSameStrings) {
    XmlTranslator cn;
    XmlTranslator en;
    ASSERT_TRUE(cn.LoadXml(resources_.Read(u"translator:lang_cn")));
    ASSERT_TRUE(en.LoadXml(resources_.Read(u"translator:lang_en")));
    EXPECT_EQ(cn.Name(), en.Name());  // so one replaces the other
    EXPECT_EQ(cn.Size(), en.Size());
    for (const char* text : {"Warning", "Please insert USB device", "Exit", "Speed", "Firmware"}) {
        EXPECT_FALSE(cn.Lookup(QString::fromLatin1(text)).isEmpty()) << text;
        EXPECT_EQ(en.Lookup(QString::fromLatin1(text)), QString::fromLatin1(text));
    }
}

TEST_F(LayoutTest, TheShippedSettingsNamesHaveChineseTranslations) {
    // The editor's lists and the key tooltips show these names translated.
    AppSettings settings;
    ASSERT_TRUE(settings.LoadFrom(std::filesystem::path(KEYDECK_SOURCE_DIR) / "dist/config.xml"));
    XmlTranslator cn;
    ASSERT_TRUE(cn.LoadXml(resources_.Read(u"translator:lang_cn")));
    std::vector<std::string> names;
    for (const FunKeyEntry& entry : settings.funKeys) names.push_back(entry.name);
    for (const CombKeyEntry& entry : settings.combKeys) names.push_back(entry.name);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const QString source = QString::fromStdString(name);
        const QString translated = cn.Lookup(source);
        EXPECT_FALSE(translated.isEmpty()) << name;
        EXPECT_NE(translated, source) << name;
    }
}

class RecordingTarget : public ICommandTarget {
public:
    void OnCommand(int id) override { commands.push_back(id); }
    std::vector<int> commands;
};

TEST_F(LayoutTest, MenusCarryTheirCommandsToTheTarget) {
    const std::pair<const char16_t*, std::vector<int>> cases[] = {
        {u"SMENUEX:menu_more", {1, 7, 21, 23, 24, 22, 9, 6}},
        {u"SMENU:menu_tray", {20, 21, 8, 1, 22, 6}},
    };
    for (const auto& [resource, commands] : cases) {
        RecordingTarget target;
        auto menu = LoadMenu(resources_, resource, &target);
        ASSERT_NE(menu, nullptr);
        std::function<void(QMenu*)> triggerAll = [&](QMenu* m) {
            for (QAction* action : m->actions()) {
                if (action->menu() != nullptr) {
                    triggerAll(action->menu());
                } else if (!action->isSeparator()) {
                    action->trigger();
                }
            }
        };
        triggerAll(menu.get());
        EXPECT_EQ(target.commands, commands) << QString::fromUtf16(resource).toStdString();
    }
}

}  // namespace
}  // namespace keydeck
