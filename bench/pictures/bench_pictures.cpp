// How long a photo takes to reach the item window's picture box, and how much memory it takes on the
// way: LoadItemPicture (decoded at the box's size) beside QImage::load of the whole file followed by a
// smooth scaling into the same box, as a window without the routine would do.
//
//   bench_pictures [box-width box-height]     (default 240 x 180)
//
// Each figure comes from a child process of its own: the median of 7 loads (the picture cache cleared
// before each), and the growth of the process's peak resident memory over its state before the first.
#include "ItemPicture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int Runs = 7;

// The process's own peak resident memory (VmHWM; getrusage's figure carries the parent's over exec).
qint64 peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// A photo-like picture: gradients with a little grain, so the JPEG is of a camera's size.
void writePhoto(const QString& fileName, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator grain(42);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(grain.bounded(24)) - 12;
            line[x] = qRgb(qBound(0, x * 255 / width + noise, 255), qBound(0, y * 255 / height + noise, 255),
                qBound(0, 128 + noise, 255));
        }
    }
    QImageWriter writer(fileName, "jpeg");
    writer.setQuality(90);
    writer.write(image);
}

// In the child: loads the file Runs times one way and prints "milliseconds peak-growth-kb".
int measure(const QString& way, const QString& fileName, QSize box)
{
    const qint64 before = peakResidentKb();
    QList<double> times;
    QSize shown;
    for (int i = 0; i < Runs; ++i) {
        ClearItemPictureCache();
        QElapsedTimer timer;
        timer.start();
        QImage image;
        if (way == QLatin1String("routine")) {
            image = LoadItemPicture(fileName, box).image;
        } else {
            image.load(fileName);
            image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        times.append(double(timer.nsecsElapsed()) / 1e6);
        shown = image.size();
    }
    std::sort(times.begin(), times.end());
    QTextStream(stdout) << times.at(Runs / 2) << ' ' << (peakResidentKb() - before) << ' ' << shown.width() << 'x'
                        << shown.height() << '\n';
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args.at(1) == QLatin1String("--measure"))
        return measure(args.at(2), args.at(3), QSize(args.at(4).toInt(), args.at(5).toInt()));

    const QSize box = args.size() == 3 ? QSize(args.at(1).toInt(), args.at(2).toInt()) : QSize(240, 180);
    QTemporaryDir dir;
    QTextStream out(stdout);
    out << "Box " << box.width() << " x " << box.height() << ", median of " << Runs << " loads\n";
    out << "picture        file MB | LoadItemPicture ms  peak+MB | QImage::load+scale ms  peak+MB | faster\n";
    const struct {
        const char* name;
        QSize size;
    } photos[] = { { "3 MP", { 2000, 1500 } }, { "12 MP", { 4000, 3000 } }, { "24 MP", { 6000, 4000 } } };
    for (const auto& photo : photos) {
        const QString fileName = dir.filePath(QString::fromLatin1(photo.name).remove(QLatin1Char(' ')) + ".JPG");
        writePhoto(fileName, photo.size.width(), photo.size.height());
        QStringList figures[2];
        const char* ways[] = { "routine", "whole" };
        for (int w = 0; w < 2; ++w) {
            QProcess child;
            child.start(app.applicationFilePath(),
                { QStringLiteral("--measure"), QString::fromLatin1(ways[w]), fileName, QString::number(box.width()),
                    QString::number(box.height()) });
            child.waitForFinished(-1);
            figures[w] = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        }
        const double routineMs = figures[0].value(0).toDouble();
        const double wholeMs = figures[1].value(0).toDouble();
        out << QStringLiteral("%1 %2 | %3 %4 | %5 %6 | %7x  (shown %8)\n")
                   .arg(QString::fromLatin1(photo.name), -8)
                   .arg(double(QFileInfo(fileName).size()) / 1e6, 12, 'f', 1)
                   .arg(routineMs, 18, 'f', 1)
                   .arg(figures[0].value(1).toDouble() / 1024, 8, 'f', 1)
                   .arg(wholeMs, 21, 'f', 1)
                   .arg(figures[1].value(1).toDouble() / 1024, 8, 'f', 1)
                   .arg(wholeMs / routineMs, 6, 'f', 1)
                   .arg(figures[0].value(2));
        out.flush();
    }
    return 0;
}
