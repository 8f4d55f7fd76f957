#include "ui/framework/named_button.h"

#include <QPushButton>

namespace keydeck {

QPushButton* NamedButton(QWidget* owner, const char* object, const QString& text) {
    auto* button = new QPushButton(text, owner);  // owned by `owner`
    button->setObjectName(QString::fromLatin1(object));
    button->setAccessibleName(text);
    return button;
}

}  // namespace keydeck
