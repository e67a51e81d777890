// Item pictures in the windows: the proposed snapshot name and the refused codes and names; the capture
// window with a fixed picture (the JPEG it writes read back by identify, djpeg and python's PIL), its
// overwrite question, a folder without write right, and the camera stopped whichever way it closes; the
// real camera path on a machine without a camera; the picture viewer and the picture box, with its
// clipboard and the copy it saves of its picture.
#include "Dialogs.h"
#include "Exceptions.h"
#include "FrameSource.h"
#include "ItemPicture.h"
#include "ItemPictureActions.h"
#include "OtherUser.h"
#include "PictureCapture.h"
#include "PictureFiles.h"
#include "ProgramSettings.h"
#include "ScriptedDialogAnswerer.h"
#include "TImageCap.h"
#include "TPictureBox.h"
#include "TPictureForm.h"
#include "TestTools.h"

#include <QApplication>
#include <QCameraDevice>
#include <QClipboard>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace PictureFiles;

namespace {

// A file that cannot be opened gives an empty array instead of failing, so a comparison with a
// hash taken earlier breaks as soon as the file has vanished or become unreadable.
QByteArray sha256(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// The ways a capture window can close.
enum class Closing { Picture, Cancel, Escape, CloseBox, CameraFails };

} // namespace

// The dialogs and capture windows under test block in their own event loop. A test therefore
// queues its answers in m_user, and its zero timers for what is to be done in the window, before
// it makes the call that opens one. Text and buttons of the dialogs are checked afterwards from
// the recorded requests.
class TstPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void proposedName_data();
    void proposedName();
    void codesWithoutPicture_data();
    void codesWithoutPicture();
    void snapshotReadBackByOtherReaders();
    void overwriteAsksFirst();
    void folderWithoutWriteRight();
    void failedWriteKeepsOldPicture();
    void nameLength_data();
    void nameLength();
    void cameraStopsOnEveryClosing_data();
    void cameraStopsOnEveryClosing();
    void cameraThatCannotStart();
    void noCameraOnThisMachine();
    void viewerTellsNothing_data();
    void viewerTellsNothing();
    void pictureBox_data();
    void pictureBox();
    void pictureBoxClipboard();
    void pictureBoxSave_data();
    void pictureBoxSave();

private:
    QString write(const QString& name, const QByteArray& bytes);
    // Capture windows take the fixed picture, refusing to start with refusal when it is not empty.
    void useFixedSource(const QString& refusal = {});
    // Runs the capture window with the fixed picture; whileOpen acts on the open window.
    bool capture(QString& fileName, const std::function<void(TImageCap&)>& whileOpen);

    // One folder serves all tests and data rows, and files stay in it from one to the next. A test
    // that needs a name to be free removes it first, and one that needs a certain content writes
    // it again.
    QTemporaryDir m_dir;
    // The size is also written out as 64x48 in the texts expected from identify and djpeg, so the
    // two have to change together.
    QImage m_frame = gradient(64, 48);
    // The tally of the source of the last capture window made.
    std::shared_ptr<FixedFrameSource::Tally> m_source;
    // Not owned: the source itself is handed on to whoever asked the factory for it. Use it only
    // from code that runs while the window is open; after closing, look at m_source, whose shared
    // tally outlives the source.
    FixedFrameSource* m_liveSource = nullptr; // that source while its window is open
    std::unique_ptr<ScriptedDialogAnswerer> m_user;
};

// QTemporaryDir makes its folder for the owner alone. The read and search rights for others let
// the second user of folderWithoutWriteRight get through to the folder made inside this one.
void TstPictures::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile::setPermissions(
        m_dir.path(), QFile::permissions(m_dir.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
}

// The factory runs later, when a source is asked for, so refusal is copied into it while m_frame
// is read at that moment. Calling this again replaces the factory, which is how a single test
// changes what init() has set.
void TstPictures::useFixedSource(const QString& refusal)
{
    SetFrameSourceFactory([this, refusal] {
        auto source = std::make_unique<FixedFrameSource>(m_frame);
        source->refuseStart(refusal);
        // Both pointers have to be taken here, because returning the source gives its ownership
        // away.
        m_source = source->tally();
        m_liveSource = source.get();
        return source;
    });
}

// Runs before each test and each data row, and so undoes what the one before changed: a refusing
// source, the real camera path, queued answers. The picture cache is emptied because names such as
// BOX.JPG are written anew for each row.
void TstPictures::init()
{
    useFixedSource();
    ClearItemPictureCache();
    m_user = std::make_unique<ScriptedDialogAnswerer>();
    Settings().pictureDir = m_dir.path();
    Settings().captureDriver = QStringLiteral("USB Video Device");
}

// Checked here for all tests together, so a dialog no test reckoned with fails the test it came up
// in. The count has to be read before the answerer is destroyed.
void TstPictures::cleanup()
{
    QCOMPARE(m_user->unexpected(), 0);
    m_user.reset();
}

// Replaces a file of the same name. QVERIFY cannot be used in a function that returns a value, so
// a fixture that cannot be written, or only in part, ends the whole run by qFatal. The file is
// closed on return, before the caller uses the path.
QString TstPictures::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

// fileName goes in as the proposed name and comes back as the name taken, or empty when no picture
// was taken. Capture returns once the window is closed, so whileOpen has to leave it closed, by a
// successful snapshot or by Cancel.
bool TstPictures::capture(QString& fileName, const std::function<void(TImageCap&)>& whileOpen)
{
    TImageCap window;
    // The zero timer fires in the event loop that Capture starts, when the window is already up.
    // With the window as its context the call is dropped if the window is destroyed first, so the
    // references it holds cannot dangle.
    QTimer::singleShot(0, &window, [&] {
        if (!window.isVisible())
            qFatal("the capture window is not shown");
        whileOpen(window);
    });
    return window.Capture(fileName, Settings().captureDriver);
}

void TstPictures::proposedName_data()
{
    QTest::addColumn<QString>("pictureDir");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder") << "/srv/pictures"
                            << "1042"
                            << "/srv/pictures/1042.JPG";
    QTest::newRow("folder with its slash") << "/srv/pictures/"
                                           << "1042"
                                           << "/srv/pictures/1042.JPG";
    QTest::newRow("code trimmed") << "/srv/pictures"
                                  << "  A-17  "
                                  << "/srv/pictures/A-17.JPG";
    // No slash may be put in front here: "/1042.JPG" would name a file in the root folder.
    QTest::newRow("no folder: the bare name") << ""
                                              << "1042"
                                              << "1042.JPG";
}

void TstPictures::proposedName()
{
    QFETCH(QString, pictureDir);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QCOMPARE(ProposedPictureName(pictureDir, code), expected);
}

void TstPictures::codesWithoutPicture_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("star") << "10*2";
    // Joined to /srv/pictures this code would give /srv/OTHER.JPG, a file outside the picture
    // folder.
    QTest::newRow("slash") << "../OTHER";
    QTest::newRow("question mark") << "10?2";
    QTest::newRow("backslash") << "10\\2";
}

void TstPictures::codesWithoutPicture()
{
    QFETCH(QString, code);
    // Forgets the tally of an earlier row. The factory sets m_source again when a window asks for
    // a source, so a pointer still null at the end shows that none did.
    m_source.reset();
    m_user->press('O');
    QCOMPARE(TakeItemPicture(code, nullptr), std::nullopt);
    QCOMPARE(m_user->requests().size(), 1);
    const DialogRequest& told = m_user->requests().at(0);
    QCOMPARE(told.caption, QStringLiteral("Error"));
    QCOMPARE(told.text,
        QStringLiteral("Item code %1 holds one of the characters * / ? \\ and cannot have a picture.").arg(code));
    QVERIFY2(!m_source, "the capture window was opened");
    // The counterpart: an ordinary code has no problem, which is told by an empty string.
    QCOMPARE(PictureCodeProblem(QStringLiteral("1042")), QString());
}

void TstPictures::snapshotReadBackByOtherReaders()
{
    const QString expectedName = m_dir.filePath(QStringLiteral("1042.JPG"));
    // With the file still there the window would ask whether to replace it, and no answer is
    // queued for that.
    QFile::remove(expectedName);
    QString fileName;
    std::optional<QString> taken;
    {
        // Through the camera button's routine: the proposed name, the driver shown, "Picture".
        QTimer::singleShot(0, [&] {
            // TakeItemPicture makes its window itself, so the test has to find it as the active
            // modal widget.
            auto* window = qobject_cast<TImageCap*>(QApplication::activeModalWidget());
            QVERIFY(window);
            QCOMPARE(window->fileNameEdit()->text(), expectedName);
            QCOMPARE(window->driverNameEdit()->text(), QStringLiteral("USB Video Device"));
            QVERIFY(window->driverNameEdit()->isReadOnly());
            QTest::mouseClick(window->snapshotButton(), Qt::LeftButton);
        });
        // The blanks around the code must not reach the file name: " 1042 " still has to propose
        // 1042.JPG.
        taken = TakeItemPicture(QStringLiteral(" 1042 "), nullptr);
    }
    QCOMPARE(taken, std::optional<QString>(expectedName));
    QVERIFY(!m_source->active);

    // The other readers: an installed one that fails fails the test with its own words.
    KVEL_SKIP_WITHOUT_TOOL("identify");
    // The format asks for the JPEG quality, which identify works out from the file's quantisation
    // tables, then the type and the size. A snapshot saved at a lower quality would show up in the
    // first figure.
    const TestTools::ToolRun quality = TestTools::run(
        QStringLiteral("identify"), { QStringLiteral("-format"), QStringLiteral("%Q %m %wx%h"), expectedName });
    KVEL_VERIFY_TOOL(quality);
    QCOMPARE(quality.out.trimmed(), QByteArray("100 JPEG 64x48"));

    KVEL_SKIP_WITHOUT_TOOL("djpeg");
    const TestTools::ToolRun decoded = TestTools::run(QStringLiteral("djpeg"), { QStringLiteral("-pnm"), expectedName });
    KVEL_VERIFY_TOOL(decoded);
    // The header of a binary colour pixmap: P6, width and height, and 255 as the highest value. A
    // grey picture would begin with P5.
    QVERIFY(decoded.out.startsWith("P6\n64 48\n255\n"));

    // Python's PIL compares the pixels with the frame: off by no more than JPEG's own error.
    const QString frameFile = write(QStringLiteral("frame.png"), encoded(m_frame, "png"));
    KVEL_SKIP_WITHOUT_TOOL("python3");
    // The script stops with an error when the sizes differ. Otherwise it prints two figures: the
    // largest difference found in a colour channel, and the highest of the channels' mean
    // differences. An output of "7 0.9" would pass both limits below.
    const TestTools::ToolRun compared
        = TestTools::python(QStringLiteral("import sys\n"
                                           "from PIL import Image, ImageChops, ImageStat\n"
                                           "a = Image.open(sys.argv[1]).convert('RGB')\n"
                                           "b = Image.open(sys.argv[2]).convert('RGB')\n"
                                           "assert a.size == b.size, (a.size, b.size)\n"
                                           "d = ImageChops.difference(a, b)\n"
                                           "print(max(hi for lo, hi in d.getextrema()), max(ImageStat.Stat(d).mean))\n"),
            { expectedName, frameFile });
    KVEL_VERIFY_TOOL(compared);
    const QList<QByteArray> figures = compared.out.trimmed().split(' ');
    QCOMPARE(figures.size(), 2);
    qInfo("largest difference %s, mean %s", figures[0].constData(), figures[1].constData());
    // The first limit catches a single spot that is far off, the second a slight shift of the
    // whole picture, such as a wrong colour conversion. Both are on the scale of 0 to 255.
    QVERIFY2(figures[0].toInt() <= 16, compared.out);
    QVERIFY2(figures[1].toDouble() < 2.0, compared.out);
}

void TstPictures::overwriteAsksFirst()
{
    const QString name = write(QStringLiteral("OLD.JPG"), encoded(twoColours(), "jpeg"));
    const QByteArray before = sha256(name);
    QString fileName = name;
    // One answer for each of the two clicks below: the first click is refused and leaves the
    // window open, the second replaces the file and closes it, so no Cancel is needed.
    m_user->press('N').press('Y');
    const bool taken = capture(fileName, [&](TImageCap& window) {
        window.SnapshotClick();
        // No: back to the live window, the file untouched.
        QVERIFY(window.isVisible());
        QCOMPARE(sha256(name), before);
        window.SnapshotClick();
    });
    QVERIFY(taken);
    QCOMPARE(fileName, name);
    QCOMPARE(m_user->requests().size(), 2);
    const DialogRequest& asked = m_user->requests().at(0);
    QCOMPARE(asked.caption, QStringLiteral("Confirmation"));
    QCOMPARE(asked.dlgType, QStringLiteral("?"));
    QCOMPARE(asked.lines(),
        QStringList(
            { QStringLiteral("The file %1 already exists.").arg(name), QStringLiteral("Do you wish to replace it?") }));
    QCOMPARE(asked.buttons, QStringList({ QStringLiteral("&Yes"), QStringLiteral("&No") }));
    QVERIFY(sha256(name) != before);
    // The old picture is twice as wide as high and the frame is 64x48, so the size alone tells
    // which of them the file holds now.
    QCOMPARE(QImage(name).size(), m_frame.size());
}

void TstPictures::folderWithoutWriteRight()
{
    // A folder of its own inside m_dir, so that taking its write right away does not hinder the
    // other tests.
    QTemporaryDir base(m_dir.filePath(QStringLiteral("ro-XXXXXX")));
    QFile::setPermissions(
        base.path(), QFile::permissions(base.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    const QString name = base.filePath(QStringLiteral("1042.JPG"));
    {
        QFile old(name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(encoded(twoColours(), "jpeg"));
        old.close();
    }
    const QByteArray before = sha256(name);
    // Done after the old picture is written, as nothing can be created here from now on. Reading
    // and searching stay allowed, so the window still finds the old file and asks about it.
    QFile::setPermissions(
        base.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther);

    QString fileName = name;
    // Yes to replacing the old picture, then Ok to the message that it could not be written.
    m_user->press('Y').press('O');
    const bool taken = capture(fileName, [&](TImageCap& window) {
        {
            // Permission bits do not hold root back, so the click has to be made as another user
            // for the write to fail whoever runs the tests. The inner braces end that role before
            // the window is looked at and cancelled.
            AsOtherUser clerk;
            window.SnapshotClick();
        }
        QVERIFY(window.isVisible());
        window.BtnCancelClick();
    });
    // Given back before the checks, since a failing check leaves the method at once and
    // QTemporaryDir could not then empty the folder.
    QFile::setPermissions(base.path(), QFile::permissions(base.path()) | QFileDevice::WriteOwner);
    QVERIFY(!taken);
    QCOMPARE(fileName, QString());
    QCOMPARE(m_user->requests().size(), 2);
    const DialogRequest& told = m_user->requests().at(1);
    QCOMPARE(told.caption, QStringLiteral("Error"));
    QCOMPARE(told.dlgType, QStringLiteral("H"));
    QCOMPARE(told.lines().at(0), QStringLiteral("The picture cannot be written to %1.").arg(name));
    QCOMPARE(sha256(name), before);
    // The failed attempt must not leave a half-written or temporary file beside the old picture.
    QCOMPARE(QDir(base.path()).entryList(QDir::Files), QStringList(QStringLiteral("1042.JPG")));
}

void TstPictures::failedWriteKeepsOldPicture()
{
    // A frame the encoder refuses: the old picture stays whole, and no temporary file is left behind.
    const QString name = write(QStringLiteral("KEPT.JPG"), encoded(twoColours(), "jpeg"));
    const QByteArray before = sha256(name);
    // The folder holds files of earlier tests as well, so the list is compared with itself before
    // and after and not with fixed names.
    const QStringList filesBefore = QDir(m_dir.path()).entryList(QDir::Files);
    QVERIFY_THROWS_EXCEPTION(Exception, WriteSnapshot(QImage(), name));
    QCOMPARE(sha256(name), before);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), filesBefore);
}

void TstPictures::nameLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("written");
    // The limit itself is still allowed; the first length refused is one more.
    QTest::newRow("250 characters") << 250 << true;
    QTest::newRow("251 characters") << 251 << false;
}

void TstPictures::nameLength()
{
    QFETCH(int, length);
    QFETCH(bool, written);
    const QString folder = m_dir.path() + QLatin1Char('/');
    // The length counts the whole path. With a folder of 20 characters including its slash, a
    // length of 250 takes 250 - 20 - 4 = 226 letters, the 4 being ".JPG".
    const QString name = folder + QString(length - folder.size() - 4, QLatin1Char('L')) + QStringLiteral(".JPG");
    QCOMPARE(name.size(), length);

    // Differs from the name typed below, so the result shows that the window returns what stands
    // in the edit field and not what was proposed.
    QString fileName = QStringLiteral("proposed.JPG");
    if (!written)
        m_user->press('O');
    const bool taken = capture(fileName, [&](TImageCap& window) {
        window.fileNameEdit()->setText(name);
        window.SnapshotClick();
        // A refused name leaves the window open for another try, and it has to be cancelled for
        // Capture to return. After a successful snapshot it is closed already.
        if (window.isVisible())
            window.BtnCancelClick();
    });
    QCOMPARE(taken, written);
    QCOMPARE(QFile::exists(name), written);
    QCOMPARE(fileName, written ? name : QString());
    if (!written)
        QCOMPARE(m_user->requests().at(0).text, QStringLiteral("The picture file name is longer than 250 characters."));
}

void TstPictures::cameraStopsOnEveryClosing_data()
{
    QTest::addColumn<Closing>("closing");
    QTest::addColumn<bool>("taken");
    QTest::newRow("Picture") << Closing::Picture << true;
    QTest::newRow("Cancel") << Closing::Cancel << false;
    QTest::newRow("Esc") << Closing::Escape << false;
    QTest::newRow("close box") << Closing::CloseBox << false;
    QTest::newRow("camera fails") << Closing::CameraFails << false;
}

void TstPictures::cameraStopsOnEveryClosing()
{
    QFETCH(Closing, closing);
    QFETCH(bool, taken);
    const QString name = m_dir.filePath(QStringLiteral("CLOSING.JPG"));
    // Left over from an earlier row, the file would bring up the overwrite question and spoil the
    // check that only "Picture" writes one.
    QFile::remove(name);
    if (closing == Closing::CameraFails)
        m_user->press('O');

    QString fileName = name;
    const bool result = capture(fileName, [&](TImageCap& window) {
        // Shows that the camera really ran while the window was open; without this, the check that
        // it is stopped at the end would prove little.
        QVERIFY(m_source->active);
        switch (closing) {
        case Closing::Picture:
            QTest::mouseClick(window.snapshotButton(), Qt::LeftButton);
            break;
        case Closing::Cancel:
            QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
            break;
        case Closing::Escape:
            QTest::keyClick(&window, Qt::Key_Escape);
            break;
        case Closing::CloseBox:
            window.close();
            break;
        case Closing::CameraFails:
            m_liveSource->fail(QStringLiteral("The camera was disconnected."));
            break;
        }
    });
    QCOMPARE(result, taken);
    // Only "Picture" gives a name; a window closed any other way took no picture.
    QCOMPARE(fileName, taken ? name : QString());
    QCOMPARE(QFile::exists(name), taken);
    QVERIFY(!m_source->active);
    // Counted as well as checked for being inactive: a second start, or a second stop on a way out
    // that passes through two closing routines, would leave active looking right.
    QCOMPARE(m_source->starts, 1);
    QCOMPARE(m_source->stops, 1);
    if (closing == Closing::CameraFails)
        QCOMPARE(m_user->requests().at(0).text, QStringLiteral("The camera was disconnected."));
}

void TstPictures::cameraThatCannotStart()
{
    // Replaces the willing source from init(); the next init() puts that one back.
    useFixedSource(QStringLiteral("The camera is in use by another program."));
    m_user->press('O');
    QString fileName = QStringLiteral("1042.JPG");
    // Called directly and not through capture(), which ends the run when it finds the window not
    // shown. Here the window must not be left visible, and Capture has to return by itself after
    // the message.
    TImageCap window;
    QVERIFY(!window.Capture(fileName, QString()));
    QCOMPARE(fileName, QString());
    QVERIFY(!window.isVisible());
    QVERIFY(!m_source->active);
    const DialogRequest& told = m_user->requests().at(0);
    QCOMPARE(told.caption, QStringLiteral("Error"));
    QCOMPARE(told.dlgType, QStringLiteral("H"));
    QCOMPARE(told.text, QStringLiteral("The camera is in use by another program."));
    QCOMPARE(told.buttons, QStringList(QStringLiteral("&Ok")));
}

void TstPictures::noCameraOnThisMachine()
{
    // The message expected below can only come up where Qt finds no video input, so the test is
    // skipped on other machines.
    if (!QMediaDevices::videoInputs().isEmpty())
        QSKIP("this machine has a camera");
    // An empty factory takes the fixed source away, so the snapshot goes the way it does in the
    // program.
    SetFrameSourceFactory({});
    m_user->press('O');
    const std::optional<QString> taken = TakeItemPicture(QStringLiteral("1042"), nullptr);
    QCOMPARE(taken, std::nullopt);
    QCOMPARE(m_user->requests().size(), 1);
    const DialogRequest& told = m_user->requests().at(0);
    QCOMPARE(told.caption, QStringLiteral("Error"));
    QCOMPARE(told.dlgType, QStringLiteral("H"));
    QCOMPARE(told.text, QStringLiteral("No camera was found on this computer."));
}

void TstPictures::viewerTellsNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("line");
    QTest::newRow("no picture") << QString() << false << QString();
    QTest::newRow("picture") << "VIEW.JPG" << true << QString();
    QTest::newRow("not a picture") << "VIEWTEXT.JPG" << false
                                   << "VIEWTEXT.JPG is not a valid picture file.\n"
                                      "The file does not hold a picture in a format the program knows.";
}

void TstPictures::viewerTellsNothing()
{
    QFETCH(QString, file);
    QFETCH(bool, shown);
    QFETCH(QString, line);
    write(QStringLiteral("VIEW.JPG"), encoded(twoColours(), "jpeg"));
    write(QStringLiteral("VIEWTEXT.JPG"), "not a picture");
    // An empty name has to stay empty, since filePath() would turn it into the path of the folder.
    const QString fileName = file.isEmpty() ? file : m_dir.filePath(file);

    TPictureForm viewer;
    QTimer::singleShot(0, &viewer, [&] {
        QVERIFY(viewer.isVisible());
        QVERIFY(viewer.windowState().testFlag(Qt::WindowMaximized));
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Inventory Item Picture"));
        TPictureBox* image = viewer.image();
        QCOMPARE(image->picture().shown(), shown);
        if (shown) {
            // Fitted to the window: as wide as it, or as high.
            const QSize drawn = image->picture().image.size();
            const QSize area = image->contentsRect().size();
            QVERIFY2(drawn.width() == area.width() || drawn.height() == area.height(), "not fitted");
        }
        // The expected line starts with the bare file name, so filePath() applied to the whole
        // text puts the folder in front of it: "VIEWTEXT.JPG is not..." becomes
        // "<folder>/VIEWTEXT.JPG is not...".
        QCOMPARE(image->reasonText(), line.isEmpty() ? line : m_dir.filePath(line));
        viewer.accept();
    });
    viewer.ShowPicture(fileName);
    // The reason stands in the viewer itself, and no dialog may come up, not even for the file
    // that is no picture.
    QCOMPARE(m_user->requests().size(), 0);
}

void TstPictures::pictureBox_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("told");
    QTest::newRow("no file found") << QString() << false << QString();
    QTest::newRow("picture") << "BOX.JPG" << true << QString();
    QTest::newRow("0 bytes") << "BOXEMPTY.JPG" << false
                             << "BOXEMPTY.JPG is not a valid picture file.;The file is empty.";
}

void TstPictures::pictureBox()
{
    QFETCH(QString, file);
    QFETCH(bool, shown);
    QFETCH(QString, told);
    write(QStringLiteral("BOX.JPG"), encoded(twoColours(), "jpeg"));
    write(QStringLiteral("BOXEMPTY.JPG"), {});

    TPictureBox box;
    box.resize(120, 90);
    box.show();
    // A picture is shown first, so that clearing is seen.
    QVERIFY(ShowPictureInBox(&box, m_dir.filePath(QStringLiteral("BOX.JPG"))));
    // Set only for the row that expects a message, so that one coming up in another row still
    // counts as unexpected.
    if (!told.isEmpty())
        m_user->setAcknowledgeMessages(true);
    QCOMPARE(ShowPictureInBox(&box, file.isEmpty() ? file : m_dir.filePath(file)), shown);
    QCOMPARE(box.picture().shown(), shown);
    // The picture is twice as wide as high. In a box of 120x90 the width is the limit, which gives
    // 120x60 and leaves 30 rows free.
    if (shown)
        QCOMPARE(box.picture().image.size(), QSize(120, 60));
    QCOMPARE(m_user->requests().size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty()) {
        const DialogRequest& message = m_user->requests().at(0);
        QCOMPARE(message.text, m_dir.filePath(told));
        // This is a plain message box with no type and an "OK" button, unlike the error dialogs of
        // the capture window, which have type "H" and "&Ok".
        QCOMPARE(message.dlgType, QString());
        QCOMPARE(message.buttons, QStringList(QStringLiteral("OK")));
    }
}

void TstPictures::pictureBoxClipboard()
{
    // The box is far smaller than the picture: the clipboard gets the picture whole, not as shown.
    const QImage whole = twoColours(400, 200);
    const QString file = write(QStringLiteral("CLIP.PNG"), encoded(whole, "png"));
    const QByteArray before = sha256(file);
    TPictureBox box;
    box.resize(60, 60);
    box.show();
    QApplication::clipboard()->clear();

    QVERIFY(ShowPictureInBox(&box, file));
    box.copyPicture();
    // Images are equal only when their formats are too, and the clipboard may give back another
    // one, so it is converted first. PNG loses nothing, so the pixels have to match exactly.
    QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), whole);
    QVERIFY(box.hasPicture());

    // Emptied again, or the picture left by copyPicture() would pass for the one cutPicture() has
    // to put there.
    QApplication::clipboard()->clear();
    box.cutPicture();
    QCOMPARE(QApplication::clipboard()->image().size(), whole.size());
    QVERIFY(!box.hasPicture());
    QCOMPARE(sha256(file), before); // the file itself is left alone

    // Pasted back: shown fitted, held whole, with no file behind it.
    QVERIFY(box.pastePicture());
    QVERIFY(box.hasPicture());
    QCOMPARE(box.fileName(), QString());
    // picture() keeps two sizes apart: pictureSize is that of the whole picture, 400x200, while
    // image is the copy scaled down for the box.
    QCOMPARE(box.picture().pictureSize, whole.size());
    // The scaled copy is measured in device pixels and the box in logical ones: at a ratio of 2, a
    // box 60 wide may hold an image 120 wide.
    QVERIFY(box.picture().image.width() <= box.contentsRect().width() * box.devicePixelRatioF());
    QCOMPARE(box.wholePicture().convertToFormat(QImage::Format_RGB32), whole);

    // An empty clipboard pastes nothing and keeps what is shown.
    QApplication::clipboard()->clear();
    QVERIFY(!box.pastePicture());
    QVERIFY(box.hasPicture());
    box.clear();
    box.copyPicture(); // nothing shown: the clipboard stays empty
    QVERIFY(QApplication::clipboard()->image().isNull());
}

void TstPictures::pictureBoxSave_data()
{
    QTest::addColumn<QString>("source"); // a file in the folder, or "" for a pasted picture
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("sameBytes");
    QTest::addColumn<QByteArray>("format"); // what the written file holds
    // The photo's own bytes are expected when the suffix fits its format or is missing, so that it
    // is not compressed a second time. Another suffix means a conversion.
    QTest::newRow("photo as .jpg") << "SAVE.JPG" << "copy.jpg" << true << QByteArray("jpeg");
    QTest::newRow("photo as .JPEG") << "SAVE.JPG" << "copy.JPEG" << true << QByteArray("jpeg");
    QTest::newRow("photo without suffix") << "SAVE.JPG" << "copy" << true << QByteArray("jpeg");
    QTest::newRow("photo onto itself") << "SAVE.JPG" << "SAVE.JPG" << true << QByteArray("jpeg");
    // What the file holds decides, not its name: this source is a bitmap in spite of its .JPG, so
    // saving it as .bmp is a plain copy.
    QTest::newRow("bitmap named .JPG as .bmp") << "BITMAP.JPG" << "copy.bmp" << true << QByteArray("bmp");
    QTest::newRow("photo as .png") << "SAVE.JPG" << "copy.png" << false << QByteArray("png");
    QTest::newRow("turned photo as .png") << "TURNED.JPG" << "turned.png" << false << QByteArray("png");
    QTest::newRow("pasted as .bmp") << "" << "pasted.bmp" << false << QByteArray("bmp");
    // With neither a file behind the picture nor a suffix to go by, PNG is expected.
    QTest::newRow("pasted without suffix") << "" << "pasted" << false << QByteArray("png");
    // An empty format marks the rows in which saving has to fail.
    QTest::newRow("no such folder") << "SAVE.JPG" << "none/copy.jpg" << false << QByteArray();
    QTest::newRow("pasted, no such folder") << "" << "none/copy.png" << false << QByteArray();
}

void TstPictures::pictureBoxSave()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(bool, sameBytes);
    QFETCH(QByteArray, format);
    // Bigger than the box by far, so a copy of what the box shows would be seen at once.
    const QImage whole = twoColours(640, 320);
    write(QStringLiteral("SAVE.JPG"), encoded(whole, "jpeg"));
    write(QStringLiteral("BITMAP.JPG"), encoded(whole, "bmp"));
    // Orientation 6 in a photo's EXIF data means that it has to be turned a quarter to stand
    // upright; the stored pixels still lie on their side.
    write(QStringLiteral("TURNED.JPG"), withOrientationSix(encoded(whole, "jpeg")));
    const QString out = m_dir.filePath(target);
    // Removes the copy left by an earlier row, but not the source itself in the row that saves a
    // photo onto itself.
    if (out != m_dir.filePath(source))
        QFile::remove(out);
    // Taken before saving, because in the row that saves onto itself the source is also the
    // target.
    const QByteArray original = source.isEmpty() ? QByteArray() : sha256(m_dir.filePath(source));

    TPictureBox box;
    box.resize(80, 80);
    box.show();
    if (source.isEmpty())
        box.setImage(whole);
    else
        QVERIFY(ShowPictureInBox(&box, m_dir.filePath(source)));
    // Returns the reason for a failure, or an empty string when the picture was saved.
    const QString failed = box.savePicture(out);
    if (format.isEmpty()) {
        QVERIFY(!failed.isEmpty());
        QVERIFY(!QFile::exists(out));
        return;
    }
    QCOMPARE(failed, QString());

    // Told from the content of the file and not from its suffix, so it also works for the names
    // without one.
    QCOMPARE(QImageReader::imageFormat(out), format);
    if (sameBytes)
        QCOMPARE(sha256(out), original);
    // Whole size, upright: the turned photo stands as it is shown.
    const QImage written(out);
    // The turned photo is stored as 640x320 and has to be written as 320x640. QImage does not
    // apply an orientation mark on loading, so the pixels themselves must have been turned.
    QCOMPARE(written.size(), source == QLatin1String("TURNED.JPG") ? whole.size().transposed() : whole.size());
    // Pixels are compared only for the pasted pictures, which go straight to BMP or PNG without
    // loss. The photos have been through JPEG already and no longer match the original exactly.
    if (!sameBytes && format != "jpeg" && source.isEmpty())
        QCOMPARE(written.convertToFormat(QImage::Format_RGB32), whole);
}

// Makes the QApplication that the widgets and the clipboard need. The moc file is included because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TstPictures)
#include "tst_pictures.moc"
