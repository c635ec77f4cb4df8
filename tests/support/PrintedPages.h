#pragma once
// Reads a printed PDF back as the user sees it (poppler-utils' pdftotext -bbox): the words
// with their boxes, page by page, grouped into lines; and checks a printed scene tree.
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class Configuration;

struct PrintedWord
{
    QString text;
    QRectF box; // in points, origin top left of the page
};

struct PrintedLine
{
    QString text; // the words joined by one blank
    qreal top = 0, bottom = 0;
};

struct PrintedPage
{
    QSizeF size;
    QList<PrintedWord> words;
    QList<PrintedLine> lines; // words of one baseline, top to bottom
};

// Empty with *error set when pdftotext is missing or fails.
QList<PrintedPage> ReadPrintedPages(const QString &pdfPath, QString *error);

// The rows a printed scene tree must show, in tree order: column 0 and column 1 texts
// joined by one blank.
QStringList ExpectedTreeRows(const Configuration &cfg);

// Checks the pages of a printed scene tree: every word on its page with a normal text
// height, the header first on every page, then the rows in tree order without
// overlapping, over at least minPages pages. Empty when all holds, else what failed.
QString CheckPrintedTree(const QList<PrintedPage> &pages, const QString &header, const QStringList &rows,
                         int minPages);
