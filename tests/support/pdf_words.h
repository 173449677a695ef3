#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>
#include <vector>

// The words of a PDF as poppler's pdftotext reads them back, with their boxes in points from the
// page's top left corner.
struct PdfWord
{
    int page = 0;
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;

    double xMid() const { return (xMin + xMax) / 2; }
    double yMid() const { return (yMin + yMax) / 2; }
};

// One printed line: the words whose middles share a height, left to right.
struct PdfLine
{
    int page = 0;
    std::vector<PdfWord> words;

    QString text() const
    {
        QStringList parts;
        for (const PdfWord &word : words)
            parts << word.text;
        return parts.join(u' ');
    }
    double xMin() const { return words.front().xMin; }
    double xMax() const { return words.back().xMax; }
    double yMid() const { return words.front().yMid(); }
};

class PdfWords
{
public:
    // Empty words and no pages when pdftotext cannot read the bytes; `error` says why.
    explicit PdfWords(const QByteArray &pdf)
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(u"doc.pdf"_qs);
        QFile file(in);
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
            error = u"could not write the PDF"_qs;
            return;
        }
        file.close();
        QProcess run;
        run.start(u"pdftotext"_qs, {u"-bbox"_qs, u"-enc"_qs, u"UTF-8"_qs, in, u"-"_qs});
        if (!run.waitForFinished(30000) || run.exitCode() != 0) {
            error = u"pdftotext failed: "_qs + QString::fromUtf8(run.readAllStandardError()) + run.errorString();
            return;
        }
        parse(QString::fromUtf8(run.readAllStandardOutput()));
    }

    QString error;
    int pages = 0;
    std::vector<PdfWord> words;

    // The words grouped into lines, page by page, top to bottom.
    std::vector<PdfLine> lines() const
    {
        std::vector<PdfWord> sorted = words;
        std::stable_sort(sorted.begin(), sorted.end(), [](const PdfWord &a, const PdfWord &b) {
            return a.page != b.page ? a.page < b.page : a.yMid() < b.yMid();
        });
        std::vector<PdfLine> found;
        for (const PdfWord &word : sorted) {
            if (found.empty() || found.back().page != word.page || std::abs(found.back().yMid() - word.yMid()) > 3)
                found.push_back({word.page, {}});
            found.back().words.push_back(word);
        }
        for (PdfLine &line : found)
            std::sort(line.words.begin(), line.words.end(),
                      [](const PdfWord &a, const PdfWord &b) { return a.xMin < b.xMin; });
        return found;
    }

    // The first line (in reading order) whose text holds `part`; none is a line of page 0.
    PdfLine lineWith(const QString &part) const
    {
        for (const PdfLine &line : lines())
            if (line.text().contains(part))
                return line;
        return {};
    }

    // The index among lines() of the first line holding `part`, -1 when none does.
    int lineIndex(const QString &part) const
    {
        const std::vector<PdfLine> all = lines();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].text().contains(part))
                return int(i);
        return -1;
    }

    // The first word that is exactly `text`, on any page from `page` on.
    const PdfWord *word(const QString &text, int page = 1) const
    {
        for (const PdfWord &w : words)
            if (w.page >= page && w.text == text)
                return &w;
        return nullptr;
    }

    std::vector<PdfWord> wordsOnPage(int page) const
    {
        std::vector<PdfWord> on;
        for (const PdfWord &w : words)
            if (w.page == page)
                on.push_back(w);
        return on;
    }

    QString text() const
    {
        QStringList all;
        for (const PdfLine &line : lines())
            all << line.text();
        return all.join(u'\n');
    }

private:
    void parse(const QString &html)
    {
        static const QRegularExpression tag(
            uR"re(<page\b|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_qs);
        for (auto it = tag.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(0).startsWith(u"<page"_qs)) {
                ++pages;
                continue;
            }
            words.push_back({pages, QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText(),
                             m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                             m.captured(4).toDouble()});
        }
    }
};
