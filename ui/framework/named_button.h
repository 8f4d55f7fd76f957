#pragma once

class QPushButton;
class QString;
class QWidget;

namespace keydeck {

// A push button owned by `owner`, found by its object name in tests and
// announced by its text.
QPushButton* NamedButton(QWidget* owner, const char* object, const QString& text);

}  // namespace keydeck
