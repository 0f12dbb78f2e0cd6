#pragma once
// The pictures of the plant trees and of the commands, drawn from the program's own SVG set:
// five level pictures, their deleted variants (level + 30), the overlays 0 to 3, the state
// pictures 0 to 8, and the composed picture a tree node shows.
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace vmx::tree {
struct TreeNode;
}

namespace vmx::gui {

class TreeIcons {
public:
    static TreeIcons& Instance();

    // Image index as the tree gives it: 0..4, or 30..34 for a deleted node. Null when unknown.
    QPixmap Image(int index) const;
    // Overlay 0..3; null otherwise.
    QPixmap Overlay(int overlay) const;
    // State picture 0..8; null for -1 and for pictures not in use.
    QPixmap State(int state) const;
    // What a node shows left of its text: its state picture (when it has one) followed by its
    // image with the overlay drawn on it; faded when the node waits to be pasted. Cached by look.
    QPixmap NodePicture(const vmx::tree::TreeNode& node) const;

    // Command and program pictures by name ("help", "exit", "app", ...).
    static QIcon Command(const QString& name);
    static QPixmap Picture(const QString& name, int size);

    static constexpr int kSize = 16;

private:
    TreeIcons() = default;
    mutable QHash<quint32, QPixmap> composed_;
    mutable QHash<QString, QPixmap> plain_;
    QPixmap Plain(const QString& name) const;
};

}  // namespace vmx::gui
