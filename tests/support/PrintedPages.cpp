/*
 * Reads a PDF's text back through pdftotext and compares it with the scene tree it was printed
 * from. ReadPrintedPages turns the tool's markup into words with boxes and regroups them into
 * lines by position. ExpectedTreeRows walks the configuration and builds the same kind of
 * one-blank text from the model. CheckPrintedTree then takes both results and reports the first
 * difference as a message, where an empty string means a match.
 */
#include "PrintedPages.h"

#include "model/ActuatorOps.h"
#include "model/Configuration.h"
#include "model/ModelTexts.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

namespace {
QString unescape(QString s)
{
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    // The ampersand comes last: "&amp;lt;" must end as the text "&lt;", and replacing it first
    // would turn that into "<".
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// Depth first, a node before its children, which is the top-to-bottom order of the printed rows.
void collect(const Configuration &cfg, const ActuatorIndexMap &byIndex, const SceneNode &n, QStringList &out)
{
    // simplified() drops the trailing blank when column 1 is empty and shrinks inner runs of
    // blanks, so the text has the form that joining printed words by one blank gives.
    out << (Model::SceneColumnText(cfg, n, 0, &byIndex) + QLatin1Char(' ') + Model::SceneColumnText(cfg, n, 1, &byIndex)).simplified();
    for (const auto &c : n.children())
        collect(cfg, byIndex, *c, out);
}
}

QList<PrintedPage> ReadPrintedPages(const QString &pdfPath, QString *error)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) {
        *error = QStringLiteral("pdftotext (poppler-utils) is not installed");
        return {};
    }
    QProcess p;
    p.start(tool, {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    // waitForFinished is also false when the tool could not start, so one branch covers that, the
    // 60-second limit, a crash and an error code.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    // The text group may stop at the first "<" because the markup writes a literal one as "&lt;".
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([0-9.-]+)\" yMin=\"([0-9.-]+)\" xMax=\"([0-9.-]+)\" yMax=\"([0-9.-]+)\">([^<]*)</word>"));
    QList<PrintedPage> pages;
    qsizetype pos = 0;
    for (;;) {
        const QRegularExpressionMatch pm = pageRe.match(html, pos);
        if (!pm.hasMatch())
            break;
        PrintedPage page;
        page.size = QSizeF(pm.captured(1).toDouble(), pm.captured(2).toDouble());
        const qsizetype end = html.indexOf(QLatin1String("</page>"), pm.capturedEnd());
        // Without a closing tag, length -1 takes the rest of the output as this page's body.
        const QString body = html.mid(pm.capturedEnd(), end < 0 ? -1 : end - pm.capturedEnd());
        for (auto it = wordRe.globalMatch(body); it.hasNext();) {
            const QRegularExpressionMatch wm = it.next();
            const QPointF a(wm.captured(1).toDouble(), wm.captured(2).toDouble());
            const QPointF b(wm.captured(3).toDouble(), wm.captured(4).toDouble());
            // Ligatures as the letters a reader sees.
            page.words.append({unescape(wm.captured(5)).normalized(QString::NormalizationForm_KC), QRectF(a, b)});
        }
        // Lines: words whose vertical middles lie within each other's box, left to right.
        QList<PrintedWord> sorted = page.words;
        // Sorts a copy by vertical middle, so page.words keeps the tool's order while words of one
        // line become neighbours.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const PrintedWord &x, const PrintedWord &y) { return x.box.center().y() < y.box.center().y(); });
        QList<QList<PrintedWord>> groups;
        for (const PrintedWord &w : sorted) {
            if (!groups.isEmpty()) {
                const QRectF &last = groups.last().first().box;
                // Compares with the group's first word, not its latest, so a line cannot drift
                // downwards word by word. With heights 12 and 8 the limit is 4: middles at 100 and
                // 103 share a line, 100 and 104 do not.
                if (qAbs(w.box.center().y() - last.center().y()) < qMin(w.box.height(), last.height()) / 2) {
                    groups.last().append(w);
                    continue;
                }
            }
            groups.append({w});
        }
        for (QList<PrintedWord> &g : groups) {
            std::stable_sort(g.begin(), g.end(), [](const PrintedWord &x, const PrintedWord &y) { return x.box.left() < y.box.left(); });
            PrintedLine line;
            // Starts with the leftmost word's box and widens it below to span the tallest and
            // lowest words of the line.
            line.top = g.first().box.top();
            line.bottom = g.first().box.bottom();
            QStringList texts;
            for (const PrintedWord &w : g) {
                texts << w.text;
                line.top = qMin(line.top, w.box.top());
                line.bottom = qMax(line.bottom, w.box.bottom());
            }
            line.text = texts.join(QLatin1Char(' '));
            page.lines.append(line);
        }
        pages.append(page);
        // Moves behind this page; at the end of the text the next match fails and ends the loop.
        pos = end < 0 ? html.size() : end;
    }
    if (pages.isEmpty())
        *error = QStringLiteral("no pages in ") + pdfPath;
    return pages;
}

QStringList ExpectedTreeRows(const Configuration &cfg)
{
    QStringList out;
    const ActuatorIndexMap byIndex = Model::ActuatorsByIndex(cfg.actuators);
    // Starts at the root's children, so the root itself gives no row.
    for (const auto &t : cfg.scenes.children())
        collect(cfg, byIndex, *t, out);
    return out;
}

// Stops at the first failure. The geometry is checked page by page while the rows are gathered,
// and the row texts are compared after the last page.
QString CheckPrintedTree(const QList<PrintedPage> &pages, const QString &header, const QStringList &rows, int minPages)
{
    if (pages.size() < minPages)
        return QStringLiteral("%1 pages, expected at least %2").arg(pages.size()).arg(minPages);
    QStringList printed;
    for (int p = 0; p < pages.size(); ++p) {
        const PrintedPage &page = pages.at(p);
        const QString where = QStringLiteral("page %1: ").arg(p + 1);
        for (const PrintedWord &w : page.words) {
            if (w.box.left() < 0 || w.box.top() < 0 || w.box.right() > page.size.width() || w.box.bottom() > page.size.height())
                return where + QStringLiteral("\"%1\" lies outside the page").arg(w.text);
            // A normal text height: between 5 and 16 points.
            if (w.box.height() < 5 || w.box.height() > 16)
                return where + QStringLiteral("\"%1\" is %2 pt high").arg(w.text).arg(w.box.height());
        }
        if (page.lines.isEmpty() || page.lines.first().text != header)
            return where + QStringLiteral("starts with \"%1\", not the header \"%2\"")
                               .arg(page.lines.isEmpty() ? QString() : page.lines.first().text, header);
        // Starts at 1 to leave the header out of the rows, yet still checks the first row against
        // the header's box.
        for (int i = 1; i < page.lines.size(); ++i) {
            const PrintedLine &a = page.lines.at(i - 1), &b = page.lines.at(i);
            // Half a point of overlap is tolerated: below a line ending at 100, a top of 99.6
            // passes and 99.4 fails.
            if (b.top < a.bottom - 0.5)
                return where + QStringLiteral("\"%1\" overlaps \"%2\"").arg(b.text, a.text);
            printed << b.text;
        }
    }
    // Equal counts also keep the index below valid for both lists.
    if (printed.size() != rows.size())
        return QStringLiteral("%1 rows printed, %2 in the tree").arg(printed.size()).arg(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        if (printed.at(i) != rows.at(i))
            return QStringLiteral("row %1 is \"%2\", expected \"%3\"").arg(i).arg(printed.at(i), rows.at(i));
    return {};
}
