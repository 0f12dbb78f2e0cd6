#pragma once
// Which page of the user's guide F1 opens: the page about the window in front.
#include <QString>

class QObject;

namespace vmx::gui {

// The guide's first page, with its contents.
inline constexpr const char* kGuideContents = "index.md";

// The page about `window` (a top-level window of the program); the contents for a window the
// guide has no page of.
QString GuidePageFor(const QObject* window);

}  // namespace vmx::gui
