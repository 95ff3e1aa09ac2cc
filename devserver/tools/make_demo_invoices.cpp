// Draws the demo supplier invoices that the stand-in server's import route recognises: paper
// invoices as a phone would photograph them, each tagged with the PNG text entry
// "pemu-demo-invoice" that names its reading.
//
//     pemu_demo_invoices devserver/demo-invoices

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// One row of an invoice, held as the text to draw. Nothing is calculated from quantity or cost, so
// "1.75" and "1250" are printed as written.
struct Line {
    const char* text;
    const char* quantity;
    const char* cost;
};

// `key` becomes both the file name and the value of the PNG tag, so it has to be unique and usable
// as a file name. The date is free text too: one invoice says "about mid-May 2025".
struct Invoice {
    const char* key;
    const char* supplier;
    const char* number;
    const char* date;
    QList<Line> lines;
};

// Draws from top to bottom at fixed pixel positions; only the item rows, and what follows them,
// move with the number of lines. Needs a QGuiApplication to exist, because it draws text.
QImage draw(const Invoice& invoice)
{
    // A new QImage has uninitialised pixels, so the fill has to come before any drawing.
    QImage image(1100, 1500, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xF1, 0xE8));  // paper
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(0x22, 0x22, 0x22));
    QFont title(QStringLiteral("Noto Sans"), 36, QFont::Bold);
    QFont body(QStringLiteral("Noto Sans"), 20);
    painter.setFont(title);
    painter.drawText(QRect(70, 60, 960, 80), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(invoice.supplier));
    painter.setFont(body);
    painter.drawText(QRect(70, 150, 960, 40), Qt::AlignLeft, QStringLiteral("Invoice no. %1").arg(QString::fromUtf8(invoice.number)));
    painter.drawText(QRect(70, 195, 960, 40), Qt::AlignLeft, QStringLiteral("Date: %1").arg(QString::fromUtf8(invoice.date)));
    painter.drawLine(70, 260, 1030, 260);
    painter.drawText(QRect(70, 270, 600, 40), Qt::AlignLeft, QStringLiteral("Item"));
    painter.drawText(QRect(700, 270, 130, 40), Qt::AlignRight, QStringLiteral("Qty"));
    painter.drawText(QRect(850, 270, 180, 40), Qt::AlignRight, QStringLiteral("Cost"));
    painter.drawLine(70, 320, 1030, 320);
    int y = 340;
    for (const Line& line : invoice.lines) {
        // The rectangles repeat the left edges and widths of the Qty and Cost headings, so the
        // right-aligned figures end under them, at 830 and 1030. Change both together.
        painter.drawText(QRect(70, y, 620, 44), Qt::AlignLeft, QString::fromUtf8(line.text));
        painter.drawText(QRect(700, y, 130, 44), Qt::AlignRight, QString::fromUtf8(line.quantity));
        painter.drawText(QRect(850, y, 180, 44), Qt::AlignRight, QString::fromUtf8(line.cost));
        y += 56;
    }
    // y now stands below the last row. Five lines give 340 + 5 * 56 = 620, so the rule is at 630
    // and the stamp, centred at 780 with a vertical radius of 70, spans 710 to 850.
    painter.drawLine(70, y + 10, 1030, y + 10);
    painter.setPen(QPen(QColor(0x1A, 0x4F, 0x9C), 4));
    painter.drawEllipse(QPoint(880, y + 160), 110, 70);  // the supplier's stamp
    painter.end();
    image.setText(QStringLiteral("pemu-demo-invoice"), QString::fromLatin1(invoice.key));
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so this must come
    // first. "offscreen" lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object is built, because Qt removes the options it recognises
    // from argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: pemu_demo_invoices <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The result isn't checked here; if the folder can't be made, the first save below fails and
    // reports the path.
    QDir().mkpath(folder.path());
    const QList<Invoice> invoices = {
        {"pharmacy-1", "Pioneer Pharmaceuticals", "PP-2025-0412", "2025-05-10",
         {{"Paracetamol 500 mg tabs", "24", "1.75"}, {"Ibuprofen 400 mg tabs", "10", "4.50"},
          {"Amoxiclav 625 tabs", "12", "3.25"}, {"Vit C 1000 effervescent", "6", "2.10"},
          {"Cold-chain handling fee", "1", "5.00"}}},
        {"pharmacy-2", "Al Shifa Drug Store", "SH-1187", "2025-06-02",
         {{"Omeprazole 20 mg caps", "50", "1250"}, {"Metformin 850 mg", "20", "3000"}, {"Insulin pen 100 IU", "5", "17500"}}},
        {"pharmacy-3", "Hikma", "HK/7781", "about mid-May 2025", {{"Surgical gloves M (box 100)", "4", "7.00"}}},
    };
    for (const Invoice& invoice : invoices) {
        const QString path = folder.filePath(QStringLiteral("%1.png").arg(QString::fromLatin1(invoice.key)));
        // Stops at the first failure; images saved before it stay in the folder.
        if (!draw(invoice).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
