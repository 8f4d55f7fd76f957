#pragma once

class QWidget;

namespace keydeck {

// Readies the main window's layout for keyboard and screen-reader users: a
// tab order without hidden stops, tooltips that say what each control
// changes (in the interface language), every slider's position beside it,
// and the focus on the effect list. Called once, after the layout loaded.
void PrepareMainWindowKeyboardAccess(QWidget& root);

}  // namespace keydeck
