#pragma once
// The pictures of tree nodes on paper: the same drawings the program's trees show (the level
// picture, dimmed and struck through for a deleted node, and the state picture before it), drawn
// as vectors so that printers and PDFs get them sharp.
#include <QPainter>
#include <QRectF>
#include <QString>

namespace vmx::render {

// The resource path of a tree picture by name ("level3", "state8", "deleted", "overlay1"); empty
// when there is none of that name.
QString TreePicturePath(const QString& name);

// Paints a node's pictures from the left of `row` (its height is the picture size): the state
// picture when `state` has one, then the picture of `image` (level 0..4, +30 when deleted).
// Returns the width used.
double PaintTreePicture(QPainter& painter, const QRectF& row, int image, int state);

}  // namespace vmx::render
