#pragma once
// A report document laid out on A4 pages: title band with the logo, page header and footer with
// page numbers, tables split across pages under repeated captions, groups kept together. Laying
// out only measures; pages are painted when asked for, so a long report shows its first page
// at once. Painter units are millimetres.
#include <QImage>
#include <QPainter>
#include <QSizeF>
#include <memory>
#include <string>
#include <vector>

#include "reports/document.h"

namespace vmx::render {

class ReportLayout {
public:
    explicit ReportLayout(const reports::Document& doc);  // keeps a reference: doc must outlive it
    ~ReportLayout();
    ReportLayout(const ReportLayout&) = delete;
    ReportLayout& operator=(const ReportLayout&) = delete;

    const reports::Document& Document() const { return doc_; }
    QSizeF PageSizeMm() const;
    int PageCount() const;
    // Paints page `index` (from 0) with its top left corner at the painter's origin, in millimetres;
    // `dpi` is the device's resolution (for raster artwork); `printing` for printers and PDFs.
    void PaintPage(QPainter& painter, int index, double dpi, bool printing = false) const;
    // The page as an image at `dpi`.
    QImage PageImage(int index, double dpi) const;

    // What a laid-out page holds, for tests: the blocks placed on it as (group, block) pairs.
    struct Placement {
        std::size_t group = 0, block = 0;
        double y = 0, height = 0;
        std::size_t from = 0, to = 0;  // row range of split blocks
        bool repeatHeader = false;
        int column = 0;  // the column of a page laid out in several
    };
    const std::vector<Placement>& PagePlacements(int index) const;

    // What the reader should know about the pages that they do not show (a logo that could not be
    // read, with the reason); each is also written to the log.
    const std::vector<std::string>& Notes() const;

private:
    struct Impl;
    const reports::Document& doc_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vmx::render
