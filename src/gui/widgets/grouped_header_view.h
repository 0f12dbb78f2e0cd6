#pragma once
// A horizontal grid header for two-level captions ("group|caption"): the lower row shows each
// column's own caption, the upper row one cell per run of adjacent columns sharing a group. A
// column without a group takes both rows. Models give the group under kHeaderGroupRole and the
// column's own caption as its display text.
#include <QHeaderView>
#include <utility>

namespace vmx::gui {

inline constexpr int kHeaderGroupRole = Qt::UserRole + 40;

// "group|caption" -> {group, caption}; a caption without "|" has no group.
std::pair<QString, QString> SplitGroupCaption(const QString& caption);

class GroupedHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit GroupedHeaderView(QWidget* parent = nullptr);

    QString GroupOf(int logicalIndex) const;
    bool HasGroups() const;
    // The first and last visual index of the run of adjacent columns sharing this column's group.
    std::pair<int, int> GroupSpan(int logicalIndex) const;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

}  // namespace vmx::gui
