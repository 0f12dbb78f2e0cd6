/*
 * Renders SVG resources to pixmaps at the screen's pixel ratio and keeps them in two caches:
 * plain_ by picture name and composed_ by a packed key of what shapes a node's look. NodePicture
 * takes its layers from State, Image and Overlay, which reach Render through Plain on the first
 * use of a name. Command and Picture call Render directly and cache nothing.
 */
#include "shell/tree_icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

#include "render/tree_pictures.h"
#include "tree/plant_tree.h"

namespace vmx::gui {

namespace {

QPixmap Render(const QString& name, int size) {
    // Command pictures are the window's own; the tree nodes' pictures are shared with printed trees.
    QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    if (!QFile::exists(path)) path = render::TreePicturePath(name);
    if (path.isEmpty()) return {};
    QSvgRenderer renderer(path);
    const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    // The size is logical: 16 at a ratio of 2 makes a 32 by 32 pixmap, still painted in 16 by 16
    // coordinates.
    QPixmap pm(QSize(size, size) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    renderer.render(&p, QRectF(0, 0, size, size));
    return pm;
}

}  // namespace

TreeIcons& TreeIcons::Instance() {
    static TreeIcons icons;
    return icons;
}

QPixmap TreeIcons::Plain(const QString& name) const {
    auto it = plain_.find(name);
    // A null picture is stored too, so an unknown name is looked up only once.
    if (it == plain_.end()) it = plain_.insert(name, Render(name, kSize));
    return it.value();
}

QPixmap TreeIcons::Image(int index) const {
    const bool deleted = index >= tree::kDeletedImageOffset;
    // With the offset of 30, index 32 is the deleted look of level 2, while 7 stays 7 and fails
    // the range check.
    const int level = deleted ? index - tree::kDeletedImageOffset : index;
    if (level < 0 || level >= tree::kLevelCount) return {};
    if (!deleted) return Plain(QStringLiteral("level%1").arg(level));
    const QString key = QStringLiteral("deleted%1").arg(level);
    auto it = plain_.find(key);
    if (it != plain_.end()) return it.value();
    // A deleted node keeps its level picture, dimmed and struck through.
    QPixmap base = Plain(QStringLiteral("level%1").arg(level));
    // The base's size is already in device pixels, so only the ratio has to be copied.
    QPixmap pm(base.size());
    pm.setDevicePixelRatio(base.devicePixelRatio());
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setOpacity(0.45);
    p.drawPixmap(0, 0, base);
    p.setOpacity(1.0);
    p.drawPixmap(0, 0, Plain(QStringLiteral("deleted")));
    p.end();
    return plain_.insert(key, pm).value();
}

QPixmap TreeIcons::Overlay(int overlay) const {
    if (overlay < 0 || overlay > 3) return {};
    return Plain(QStringLiteral("overlay%1").arg(overlay));
}

QPixmap TreeIcons::State(int state) const {
    if (state < 0 || state > tree::kMaskedPointState) return {};
    return Plain(QStringLiteral("state%1").arg(state));
}

QPixmap TreeIcons::NodePicture(const tree::TreeNode& node) const {
    const int image = node.Image();
    const int overlay = static_cast<int>(node.overlay);
    const int state = node.state;
    // Adding 1 maps -1 to 0, so "none" has its own value. Image 32, overlay 0, state 2 and cut
    // give 0x13120.
    const quint32 key = (static_cast<quint32>(image) & 0xFF) | ((static_cast<quint32>(overlay + 1) & 0xF) << 8) |
                        ((static_cast<quint32>(state + 1) & 0xF) << 12) | (node.cut ? 1u << 16 : 0u);
    auto it = composed_.find(key);
    if (it != composed_.end()) return it.value();

    const QPixmap statePm = State(state);
    const QPixmap imagePm = Image(image);
    const qreal ratio = imagePm.isNull() ? 1.0 : imagePm.devicePixelRatio();
    // With a state picture the width is 16 + 2 + 16 = 34, otherwise 16.
    const int width = statePm.isNull() ? kSize : 2 * kSize + 2;
    QPixmap pm(QSize(width, kSize) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The opacity holds for every layer drawn below, so the whole picture fades.
    if (node.cut) p.setOpacity(0.4);
    int x = 0;
    if (!statePm.isNull()) {
        p.drawPixmap(0, 0, statePm);
        x = kSize + 2;
    }
    p.drawPixmap(x, 0, imagePm);
    const QPixmap overlayPm = Overlay(overlay);
    if (!overlayPm.isNull()) p.drawPixmap(x, 0, overlayPm);
    p.end();
    return composed_.insert(key, pm).value();
}

QPixmap TreeIcons::Picture(const QString& name, int size) { return Render(name, size); }

QIcon TreeIcons::Command(const QString& name) {
    QIcon icon;
    for (int size : {16, 24, 32}) {
        const QPixmap pm = Render(name, size);
        // Skipping null pixmaps leaves the icon null for an unknown name.
        if (!pm.isNull()) icon.addPixmap(pm);
    }
    return icon;
}

}  // namespace vmx::gui
