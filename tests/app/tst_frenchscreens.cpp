// The screens in French: every window and report the program registers behind its menus is opened in
// English and then in French on a fresh program folder, and every text it shows (captions, buttons,
// tabs, grid headers, menus, status-bar panels, the lists of fixed choices, the questions its OK button
// asks) must differ from the English texts of the same window, unless it is a word spelled alike in both
// languages. A caption that fits in English and is cut in French at the window's first size fails too.
// Qt's own print dialog and file chooser are read the same way.
#include "CreateMainForm.h"
#include "MainFormModules.h"
#include "ProgramSettings.h"
#include "ProgramStartup.h"
#include "ProgramWindows.h"
#include "ReportCodes.h"
#include "ReportLimits.h"
#include "RunLogin.h"
#include "TData.h"
#include "ScriptedDialogAnswerer.h"
#include "TMainForm.h"
#include "Translation.h"
#include "dUtils06.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include "TestTools.h"

namespace {

const QString CatalogueDir = TestTools::binaryPath("/bin/locale");

// Words spelled the same in English and French; a text made of these words and of no others may stay as
// it is. Names of the program, of standards and of devices count among them.
const QSet<QString> SameInBothLanguages = {
    QStringLiteral("description"), QStringLiteral("total"), QStringLiteral("code"), QStringLiteral("codes"),
    QStringLiteral("message"), QStringLiteral("messages"), QStringLiteral("options"), QStringLiteral("option"),
    QStringLiteral("type"), QStringLiteral("image"), QStringLiteral("images"), QStringLiteral("format"),
    QStringLiteral("formats"), QStringLiteral("position"), QStringLiteral("transaction"),
    QStringLiteral("transactions"), QStringLiteral("date"), QStringLiteral("note"), QStringLiteral("notes"),
    QStringLiteral("ok"), QStringLiteral("pdf"), QStringLiteral("kvel"), QStringLiteral("version"),
    QStringLiteral("no"), QStringLiteral("client"), QStringLiteral("clients"), QStringLiteral("photo"),
    QStringLiteral("portrait"), QStringLiteral("support"), QStringLiteral("minimum"), QStringLiteral("maximum"),
    QStringLiteral("unit"), QStringLiteral("upc"), QStringLiteral("ean"), QStringLiteral("isbn"),
    QStringLiteral("sku"), QStringLiteral("pt"), QStringLiteral("com"), QStringLiteral("lpt"),
    QStringLiteral("csv"), QStringLiteral("dbf"), QStringLiteral("xls"), QStringLiteral("txt"),
    QStringLiteral("html"), QStringLiteral("xml"), QStringLiteral("sql"), QStringLiteral("ascii"),
    QStringLiteral("dos"), QStringLiteral("windows"), QStringLiteral("unicode"), QStringLiteral("utf"),
    QStringLiteral("cups"), QStringLiteral("www"), QStringLiteral("http"), QStringLiteral("https"),
    QStringLiteral("labeling"), QStringLiteral("dalvenor"), QStringLiteral("tps"), QStringLiteral("tvq"),
    QStringLiteral("gst"), QStringLiteral("pst"), QStringLiteral("hst"), QStringLiteral("qst"),
    QStringLiteral("x"), QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("px"),
    QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e"),
    QStringLiteral("f"), QStringLiteral("n"), QStringLiteral("y"), QStringLiteral("cascade"),
    QStringLiteral("ins"), QStringLiteral("ovr"), QStringLiteral("caps"), QStringLiteral("num"),
    QStringLiteral("scrl"), QStringLiteral("information"), QStringLiteral("service"),
    QStringLiteral("commission"), QStringLiteral("descriptions"), QStringLiteral("confirmation"),
    QStringLiteral("zoom"), QStringLiteral("page"), QStringLiteral("inc"),
    // Names of printers, grid style sheets and barcode symbologies, kept as the data name them.
    QStringLiteral("epson"), QStringLiteral("rp"), QStringLiteral("reg"), QStringLiteral("hp"),
    QStringLiteral("laser"), QStringLiteral("wide"), QStringLiteral("citizen"), QStringLiteral("devexpress"),
    QStringLiteral("office"), QStringLiteral("standard"), QStringLiteral("rose"), QStringLiteral("userformat"),
    QStringLiteral("interleaved"), QStringLiteral("industrial"), QStringLiteral("matrix"),
    QStringLiteral("extended"), QStringLiteral("msi"), QStringLiteral("postnet"), QStringLiteral("codabar"),
    QStringLiteral("supp"), QStringLiteral("upc"), QStringLiteral("post"), QStringLiteral("net"),
};

struct ShownText {
    QString where; // the widget's path in its window
    QString text;
    bool fits = true; // the whole text shows at the widget's size
};

QString plain(const QString& text)
{
    QString t = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    t.remove(u'&');
    return t.simplified();
}

bool hasLetters(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

// True when every word of the text is spelled alike in both languages. A word of one letter counts as
// such (a font style, a unit); a name joined of words ("CodePostNet") counts when each of its words does.
bool sameInBoth(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("\\p{L}+"));
    static const QRegularExpression part(QStringLiteral("\\p{Lu}+(?!\\p{Ll})|\\p{Lu}?\\p{Ll}+"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        if (w.size() == 1 || SameInBothLanguages.contains(w.toLower()))
            continue;
        bool parts = false;
        for (auto p = part.globalMatch(w); p.hasNext();) {
            parts = SameInBothLanguages.contains(p.next().captured().toLower());
            if (!parts)
                break;
        }
        if (!parts)
            return false;
    }
    return true;
}

QString pathOf(const QWidget* widget, const QWidget* root)
{
    QStringList parts;
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        QString part = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        if (const QWidget* parent = w->parentWidget())
            part += u'#' + QString::number(parent->children().indexOf(const_cast<QWidget*>(w)));
        parts.prepend(part);
    }
    return parts.join(u'/');
}

bool textFits(const QFontMetrics& metrics, const QString& text, int widthPx)
{
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest <= widthPx + 1;
}

void addMenu(QMenu* menu, const QString& where, QList<ShownText>& out)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        out.append({ where, plain(action->text()) });
        if (action->menu())
            addMenu(action->menu(), where + u'/' + plain(action->text()), out);
    }
}

// Every text of the widget and of its children that the user sees or reaches by changing page.
void collect(QWidget* widget, QWidget* root, QList<ShownText>& out)
{
    const QString where = pathOf(widget, root);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        const QString text = plain(label->text());
        const bool fits = !label->isVisible() || label->wordWrap()
            || textFits(label->fontMetrics(), text, label->contentsRect().width() - 2 * label->margin());
        out.append({ where, text, fits });
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        auto* tool = qobject_cast<QToolButton*>(widget);
        if (!tool || tool->toolButtonStyle() != Qt::ToolButtonIconOnly || tool->icon().isNull()) {
            const bool checkOrRadio = qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget);
            const bool fits = !checkOrRadio || !button->isVisible() || button->width() >= button->sizeHint().width() - 1;
            out.append({ where, plain(button->text()), fits });
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        out.append({ where, plain(group->title()) });
    } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                out.append({ where + u'@' + QString::number(i), plain(tabs->tabText(i)) });
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (!combo->isEditable())
            for (int i = 0; i < combo->count(); ++i)
                out.append({ where + u'@' + QString::number(i), plain(combo->itemText(i)) });
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        out.append({ where, plain(edit->placeholderText()) });
    } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
        if (header->orientation() == Qt::Horizontal && header->model()) {
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i))
                    continue;
                const QString text = plain(header->model()->headerData(i, Qt::Horizontal).toString());
                // A few pixels of padding on each side of the caption, as the style draws it.
                const bool fits = !header->isVisible() || textFits(header->fontMetrics(), text, header->sectionSize(i) - 8);
                out.append({ where + u'@' + QString::number(i), text, fits });
            }
        }
    } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
        for (QAction* action : bar->actions()) {
            if (!action->isVisible())
                continue;
            out.append({ where, plain(action->text()) });
            if (action->menu())
                addMenu(action->menu(), where + u'/' + plain(action->text()), out);
        }
    }
    const bool pages = qobject_cast<QStackedWidget*>(widget) != nullptr;
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || qobject_cast<QMenu*>(w))
            continue;
        if (qobject_cast<QMdiArea*>(widget) || qobject_cast<QMdiSubWindow*>(w))
            continue; // child windows are read on their own
        if (w->isHidden() && !pages)
            continue;
        collect(w, root, out);
    }
}

QList<ShownText> textsOf(QWidget* window)
{
    QList<ShownText> out;
    QWidget* frame = window->parentWidget() && qobject_cast<QMdiSubWindow*>(window->parentWidget())
        ? window->parentWidget()
        : window;
    out.append({ QStringLiteral("(title)"), plain(frame->windowTitle()) });
    collect(window, window, out);
    // Every page of every tab control in turn, laid out as the user sees it when choosing its tab.
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible())
            continue;
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == current || !tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            QTest::qWait(20);
            collect(tabs->widget(i), window, out);
        }
        tabs->setCurrentIndex(current);
    }
    return out;
}

QList<ShownText> textsOf(const QList<DialogRequest>& requests)
{
    QList<ShownText> out;
    for (const DialogRequest& r : requests) {
        out.append({ QStringLiteral("(question caption)"), plain(r.caption) });
        for (const QString& line : r.lines())
            out.append({ QStringLiteral("(question)"), plain(line) });
        for (const QString& button : r.buttons)
            out.append({ QStringLiteral("(question button)"), plain(button) });
    }
    return out;
}

// Reads and closes every modal window that comes up while a window or report runs (its limits dialog,
// a file chooser, the print dialog), so that nothing waits for a user.
class ModalReader : public QObject {
public:
    // firstResult: how the first modal window ends (a report's limits dialog answered "Preview"); 0
    // rejects it like the others.
    explicit ModalReader(int firstResult = 0)
        : m_firstResult(firstResult)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            QTest::qWait(50);
            m_texts += textsOf(modal);
            const int result = std::exchange(m_firstResult, 0);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                result ? dialog->done(result) : dialog->reject();
            else
                modal->close();
        });
        m_timer.start(100);
    }
    QList<ShownText> texts() const { return m_texts; }

private:
    int m_firstResult = 0;
    QTimer m_timer;
    QList<ShownText> m_texts;
};

struct Faults {
    QStringList untranslated;
    QStringList cut;
};

// The French texts found among the English ones, and the captions cut in French but not in English.
Faults compare(const QList<ShownText>& english, const QList<ShownText>& french)
{
    QSet<QString> englishTexts;
    QHash<QString, bool> englishFits;
    for (const ShownText& t : english) {
        englishTexts.insert(t.text);
        englishFits.insert(t.where, englishFits.value(t.where, true) && t.fits);
    }
    Faults faults;
    for (const ShownText& t : french) {
        if (!hasLetters(t.text) || t.text.startsWith(u'/'))
            continue; // numbers, and folders of the machine
        if (englishTexts.contains(t.text) && !sameInBoth(t.text) && !faults.untranslated.contains(t.text))
            faults.untranslated.append(t.text);
        if (!t.fits && englishFits.value(t.where, false))
            faults.cut.append(t.text + QStringLiteral(" [") + t.where + u']');
    }
    return faults;
}

QString describe(const Faults& faults)
{
    QString text;
    if (!faults.untranslated.isEmpty())
        text += QStringLiteral("\n  English in French: \"") + faults.untranslated.join(QStringLiteral("\", \""))
            + u'"';
    if (!faults.cut.isEmpty())
        text += QStringLiteral("\n  cut in French: \"") + faults.cut.join(QStringLiteral("\", \"")) + u'"';
    return text;
}

// Answers the questions of a first start: All (or Yes) to every table to create or correct.
class FirstStartAnswerer : public DialogAnswerer {
public:
    DialogReply answer(const DialogRequest& request) override
    {
        for (const QChar letter : { u'A', u'Y' })
            if (const int button = request.buttonFor(letter))
                return DialogReply::pressed(button);
        return DialogReply::pressed(1);
    }
};

// The log-in as a new user makes it on a fresh program folder: the tables created, "ADMIN" without a
// password.
bool firstLogIn()
{
    FirstStartAnswerer answerer;
    ScopedDialogAnswerer scope(&answerer);
    QTimer ok;
    QObject::connect(&ok, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            if (auto* button = modal->findChild<QPushButton*>(QStringLiteral("BtnOk")))
                button->click();
    });
    ok.start(100);
    return RunLogin(*Data());
}

} // namespace

class TstFrenchScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void everyWindowInFrench_data();
    void everyWindowInFrench();
    void everyReportInFrench_data();
    void everyReportInFrench();
    void qtDialogsInFrench_data();
    void qtDialogsInFrench();

private:
    void setLanguage(const QString& language);
    QList<ShownText> openForm(FormKind kind);
    QList<ShownText> runReport(const ReportDef& report);

    QTemporaryDir m_home;
    std::unique_ptr<ProgramStartup> m_startup;
    std::unique_ptr<QWidget> m_main;
};

void TstFrenchScreens::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("KVEL_HOME", m_home.path().toLocal8Bit());
    FormatSettings() = TFormatSettings();
    RegisterProgramWindows();
    m_startup = std::make_unique<ProgramStartup>(StartupOptions {
        .arguments = { QStringLiteral("KvelLbl") },
        .executableFolder = QCoreApplication::applicationDirPath(),
        .logIn = firstLogIn,
        .singleInstance = false,
    });
    QVERIFY(m_startup->initialise());
    QVERIFY(m_startup->connectAndLogIn());
    QApplication::setQuitOnLastWindowClosed(false);
}

void TstFrenchScreens::cleanupTestCase()
{
    m_main.reset();
    m_startup.reset();
    SetupTranslation(QStringLiteral("en"), CatalogueDir);
}

// The language as the user sets it: the setting, the catalogues, and a main window made in it.
void TstFrenchScreens::setLanguage(const QString& language)
{
    m_main.reset();
    Settings().language = language == QStringLiteral("fr") ? 2 : 1;
    QVERIFY(SetupTranslation(language, CatalogueDir));
    m_main.reset(CreateMainForm());
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

QList<ShownText> TstFrenchScreens::openForm(FormKind kind)
{
    auto* main = qobject_cast<TMainForm*>(m_main.get());
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    ModalReader modals;
    QList<ShownText> texts;
    QPointer<QWidget> form = main->openForm(kind);
    if (!form)
        return texts;
    QTest::qWait(100);
    texts += textsOf(form);
    if (auto* dialog = qobject_cast<QDialog*>(form.data())) {
        // The questions and messages its OK button brings on an empty form.
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        const auto ok = std::find_if(buttons.cbegin(), buttons.cend(), [](QPushButton* b) { return b->isDefault(); });
        if (ok != buttons.cend() && (*ok)->isEnabled())
            QTest::mouseClick(*ok, Qt::LeftButton);
        QTest::qWait(100);
    }
    texts += textsOf(user.requests());
    texts += modals.texts();
    if (form) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
            frame->close();
        else
            form->close();
    }
    QTest::qWait(50);
    if (form && !qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        delete form.data();
    return texts;
}

QList<ShownText> TstFrenchScreens::runReport(const ReportDef& report)
{
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // The limits dialog asks for the preview, whose window is read too.
    ModalReader modals(ModalResultView);
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    ReportRunnerFor(report.report)({ .code = report.code,
        .report = report.report,
        .oneSupplier = report.oneSupplier,
        .activeChild = nullptr,
        .mainForm = m_main.get() });
    QTest::qWait(100);
    QList<ShownText> texts = modals.texts() + textsOf(user.requests());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w) && w->isVisible()) {
            texts += textsOf(w);
            w->close();
        }
    return texts;
}

void TstFrenchScreens::everyWindowInFrench_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("main window") << -1;
    for (int kind = 0; kind < FormKindCount; ++kind)
        if (FormFactoryFor(FormKind(kind)))
            QTest::addRow("window kind %d", kind) << kind;
}

void TstFrenchScreens::everyWindowInFrench()
{
    QFETCH(int, kind);
    QList<ShownText> texts[2];
    const QString languages[2] = { QStringLiteral("en"), QStringLiteral("fr") };
    for (int i = 0; i < 2; ++i) {
        setLanguage(languages[i]);
        texts[i] = kind < 0 ? textsOf(m_main.get()) : openForm(FormKind(kind));
    }
    QVERIFY2(!texts[1].isEmpty(), "the window showed no text");
    const Faults faults = compare(texts[0], texts[1]);
    QVERIFY2(faults.untranslated.isEmpty() && faults.cut.isEmpty(), qPrintable(describe(faults)));
}

void TstFrenchScreens::everyReportInFrench_data()
{
    QTest::addColumn<int>("code");
    for (const ReportDef& report : ReportCodes())
        if (ReportRunnerFor(report.report) && !report.oneSupplier)
            QTest::addRow("report %d", report.code) << report.code;
}

void TstFrenchScreens::everyReportInFrench()
{
    QFETCH(int, code);
    const ReportDef* report = FindReport(code);
    QVERIFY(report);
    QList<ShownText> texts[2];
    const QString languages[2] = { QStringLiteral("en"), QStringLiteral("fr") };
    for (int i = 0; i < 2; ++i) {
        setLanguage(languages[i]);
        texts[i] = runReport(*report);
    }
    QVERIFY2(!texts[1].isEmpty(), "the report showed no window");
    const Faults faults = compare(texts[0], texts[1]);
    QVERIFY2(faults.untranslated.isEmpty() && faults.cut.isEmpty(), qPrintable(describe(faults)));
}

void TstFrenchScreens::qtDialogsInFrench_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("frenchTexts");
    QTest::newRow("print dialog") << QStringLiteral("print")
                                  << QStringList { QStringLiteral("Imprimante"), QStringLiteral("Nom :"),
                                         QStringLiteral("Imprimer") };
    QTest::newRow("file chooser") << QStringLiteral("file")
                                  << QStringList { QStringLiteral("Nom de fichier :"), QStringLiteral("Annuler") };
}

void TstFrenchScreens::qtDialogsInFrench()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, frenchTexts);
    QList<ShownText> texts[2];
    const QString languages[2] = { QStringLiteral("en"), QStringLiteral("fr") };
    for (int i = 0; i < 2; ++i) {
        QVERIFY(SetupTranslation(languages[i], CatalogueDir));
        QPrinter printer;
        std::unique_ptr<QDialog> window;
        if (dialog == QStringLiteral("print")) {
            window = std::make_unique<QPrintDialog>(&printer);
        } else {
            auto* chooser = new QFileDialog(nullptr, QString(), m_home.path());
            chooser->setOption(QFileDialog::DontUseNativeDialog);
            window.reset(chooser);
        }
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        texts[i] = textsOf(window.get());
    }
    QStringList french;
    for (const ShownText& t : texts[1])
        french.append(t.text);
    for (const QString& expected : frenchTexts)
        QVERIFY2(french.contains(expected), qPrintable(expected + QStringLiteral(" not among: ") + french.join(u'|')));
    const Faults faults = compare(texts[0], texts[1]);
    QVERIFY2(faults.untranslated.isEmpty(), qPrintable(describe(faults)));
}

QTEST_MAIN(TstFrenchScreens)
#include "tst_frenchscreens.moc"
