/*
 * Paints a header in two rows when at least one column has a group, and in one row otherwise. The
 * group text comes from the model through GroupOf, and GroupSpan finds the run of neighbours that
 * share it. Sizing and painting both rely on that run, so they must agree on its limits. Nothing
 * is cached; each call asks the model again.
 */
#include "grouped_header_view.h"

#include <QPainter>
#include <QStyleOptionHeader>
#include <algorithm>

namespace vmx::gui {

std::pair<QString, QString> SplitGroupCaption(const QString& caption) {
    // Only the first bar separates: "a|b|c" gives group "a" and caption "b|c".
    const qsizetype bar = caption.indexOf('|');
    if (bar < 0) return {QString(), caption};
    return {caption.left(bar), caption.mid(bar + 1)};
}

GroupedHeaderView::GroupedHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setHighlightSections(false);
    setSectionsClickable(true);
    setDefaultAlignment(Qt::AlignCenter);
}

QString GroupedHeaderView::GroupOf(int logicalIndex) const {
    if (model() == nullptr || logicalIndex < 0 || logicalIndex >= count()) return {};
    return model()->headerData(logicalIndex, Qt::Horizontal, kHeaderGroupRole).toString();
}

bool GroupedHeaderView::HasGroups() const {
    for (int i = 0; i < count(); ++i)
        if (!GroupOf(i).isEmpty()) return true;
    return false;
}

// Takes a logical index but returns visual ones, because a run is made of columns that stand side
// by side on screen. Columns of one group that are moved apart form separate runs.
std::pair<int, int> GroupedHeaderView::GroupSpan(int logical) const {
    const int visual = visualIndex(logical);
    const QString group = GroupOf(logical);
    // A column without a group is a run of its own, so empty groups never join neighbours.
    if (visual < 0 || group.isEmpty()) return {visual, visual};
    int first = visual, last = visual;
    while (first > 0 && GroupOf(logicalIndex(first - 1)) == group) --first;
    while (last + 1 < count() && GroupOf(logicalIndex(last + 1)) == group) ++last;
    return {first, last};
}

QSize GroupedHeaderView::sectionSizeFromContents(int logicalIndex) const {
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (!HasGroups()) return size;
    const QString group = GroupOf(logicalIndex);
    if (!group.isEmpty()) {
        // The group caption is shared by its columns: each asks for its part of the width.
        const auto [first, last] = GroupSpan(logicalIndex);
        const int groupWidth = fontMetrics().horizontalAdvance(group) + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin);
        // The division rounds up so that the shares together hold the caption: 100 pixels over 3
        // columns gives (100 + 2) / 3 = 34 each.
        size.setWidth(std::max(size.width(), (groupWidth + last - first) / (last - first + 1)));
    }
    // Columns without a group are doubled too, since they fill both rows.
    size.setHeight(size.height() * 2);
    return size;
}

void GroupedHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const QString group = GroupOf(logicalIndex);
    if (group.isEmpty()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const int half = rect.height() / 2;
    QHeaderView::paintSection(painter, rect.adjusted(0, half, 0, 0), logicalIndex);

    // Every column of the group paints the same upper cell over the whole run.
    const auto [first, last] = GroupSpan(logicalIndex);
    // `this->` is needed because the parameter logicalIndex hides the method of that name.
    const int left = sectionViewportPosition(this->logicalIndex(first));
    const int right = sectionViewportPosition(this->logicalIndex(last)) + sectionSize(this->logicalIndex(last));
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = QRect(left, rect.top(), right - left, half);
    opt.section = logicalIndex;
    opt.text = group;
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    painter->save();
    // The clip keeps only this section's upper half: with a height of 41, half is 20 and the
    // bottom edge moves up by 21. Each column thus shows its own slice of the shared cell, and the
    // slices join into one centred caption.
    painter->setClipRect(rect.adjusted(0, 0, 0, half - rect.height()));
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}

}  // namespace vmx::gui
