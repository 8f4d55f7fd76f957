#pragma once

#include <utility>

class QWidget;

namespace keydeck {

// Gives a parent-owned Qt child; Qt's parent frees it.
template <class T, class... Args>
T* MakeChild(QWidget* parent, Args&&... args) {
    return new T(std::forward<Args>(args)..., parent);  // owned by `parent`
}

}  // namespace keydeck
