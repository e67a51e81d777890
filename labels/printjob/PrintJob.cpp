// One print job on a QPrinter, with the print server asked and answered through the CUPS client.
#include "PrintJob.h"
#include "KvelText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPrintEngine>
#include <QPrinter>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cups/cups.h>
#include <sys/stat.h>

namespace {

Q_LOGGING_CATEGORY(lcPrintJob, "kvel.printjob")

using Kvel::tr;

// Reads the CUPS client's last error, so it has to be called before another request to the server
// replaces that text.
QString serverReason()
{
    const char* text = cupsLastErrorString();
    if (text && *text)
        return QString::fromUtf8(text);
    return tr("The print server gave no reason.");
}

// A queue name as the print server knows it (Qt names an instance "queue/instance").
QByteArray queueOf(const QString& printerName)
{
    // Only the part before the first slash is kept: "labels/small" gives "labels", and a name
    // without an instance passes unchanged.
    return printerName.section(u'/', 0, 0).toUtf8();
}

// The options the print dialog set for the print server, as Qt's CUPS engine keeps them (name, value,
// name, value, ...).
constexpr auto CupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// True only for output that goes through the print server. A PDF, or a file name set on the
// printer, skips the server check, the hold and the cancelling.
bool printsOnQueue(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty()
        && !printer.printerName().isEmpty();
}

// A new file's permissions: read and write for all, less the process's umask.
QFile::Permissions newFilePermissions()
{
    // umask() tells the mask only by replacing it, so it is set to 0 and the old value is put back
    // at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022, 0666 becomes 0644: the owner reads and writes, the group and others
    // only read.
    const mode_t mode = 0666 & ~mask;
    QFile::Permissions permissions;
    if (mode & S_IRUSR)
        permissions |= QFile::ReadOwner | QFile::ReadUser;
    if (mode & S_IWUSR)
        permissions |= QFile::WriteOwner | QFile::WriteUser;
    if (mode & S_IRGRP)
        permissions |= QFile::ReadGroup;
    if (mode & S_IWGRP)
        permissions |= QFile::WriteGroup;
    if (mode & S_IROTH)
        permissions |= QFile::ReadOther;
    if (mode & S_IWOTH)
        permissions |= QFile::WriteOther;
    return permissions;
}

}  // namespace

PrintJob::PrintJob(QPrinter& printer, const QString& title)
    : m_printer(printer)
    , m_title(title)
{
}

// A job left by an early return or an exception ends here as abandoned. After finish() or abort()
// there is nothing left to do.
PrintJob::~PrintJob()
{
    if (!m_ended)
        abort();
}

// The first reason is kept for the user; a later one goes only to the log. Callers build the text
// before the call, because abort() clears m_target and may send requests that replace the server's
// last error.
void PrintJob::fail(const QString& text)
{
    if (m_error.isEmpty())
        m_error = text;
    qCWarning(lcPrintJob) << "print job" << m_title << "failed:" << text;
    abort();
}

// Asks the server for the queue's attributes before the painter begins. Output that does not go to
// a queue passes without a request.
bool PrintJob::checkPrinter()
{
    if (!printsOnQueue(m_printer))
        return true;
    const QString name = m_printer.printerName();
    char uri[HTTP_MAX_URI];
    // The URI is assembled with encoding, so a queue name with spaces or other special characters
    // still gives a valid address.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queueOf(name).constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const Wanted[] = {"printer-is-accepting-jobs", "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, Wanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    // IPP success codes run up to IPP_STATUS_OK_EVENTS_COMPLETE, so an answer with a mere notice,
    // such as ignored attributes, still passes. The request itself was freed by cupsDoRequest();
    // only the response is left to delete.
    if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        const QString reason = serverReason();
        ippDelete(response);
        fail(tr("The printer %1 cannot be used: %2").arg(name, reason));
        return false;
    }
    // A server that leaves the attribute out is taken to accept jobs.
    bool accepting = true;
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        accepting = ippGetBoolean(a, 0) != 0;
    // Copied into a QString because the text belongs to the response, which is deleted before the
    // message is used.
    QString message;
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
        message = QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed();
    ippDelete(response);
    if (!accepting) {
        fail(message.isEmpty() ? tr("The printer %1 does not accept jobs.").arg(name)
                               : tr("The printer %1 does not accept jobs: %2").arg(name, message));
        return false;
    }
    return true;
}

bool PrintJob::open()
{
    // The name is set before the painter begins, as cancelHeldJob() later finds the job on the
    // server by this title.
    m_printer.setDocName(m_title);
    if (!checkPrinter())
        return false;
    const QString file = m_printer.outputFileName();
    if (!file.isEmpty()) {
        // Written beside the file, put in place at the end.
        const QFileInfo target(file);
        // The suffix stays at the end because Qt can choose the output format by it: "labels.pdf"
        // is written as ".labels.XXXXXX.pdf", with the X's replaced by random characters.
        const QString suffix = target.suffix().isEmpty() ? QString() : u'.' + target.suffix();
        QTemporaryFile temporary(target.absoluteDir().filePath(u'.' + target.completeBaseName()
                                                               + QStringLiteral(".XXXXXX") + suffix));
        if (!temporary.open()) {
            fail(tr("The file %1 cannot be written: %2").arg(QDir::toNativeSeparators(file), temporary.errorString()));
            return false;
        }
        // The temporary object goes out of scope here while the file is still needed; from now on
        // dropFile() or the rename in finish() takes care of it.
        temporary.setAutoRemove(false);
        m_target = file;
        m_temporary = temporary.fileName();
        temporary.close();
        m_printer.setOutputFileName(m_temporary);
    }
    // begin() also starts the first page, which is why beginPage() calls newPage() only from the
    // second page on.
    if (!m_painter.begin(&m_printer)) {
        fail(m_target.isEmpty() ? tr("The printer %1 cannot be started.").arg(m_printer.printerName())
                                : tr("The file %1 cannot be written.").arg(QDir::toNativeSeparators(m_target)));
        return false;
    }
    return true;
}

bool PrintJob::beginPage()
{
    if (failed() || m_ended)
        return false;
    if (m_pages == 0) {
        if (!open())
            return false;
    } else if (!m_printer.newPage()) {
        fail(tr("The printer %1 could not start page %2.").arg(m_printer.printerName()).arg(m_pages + 1));
        return false;
    }
    if (m_printer.printerState() == QPrinter::Error) {
        fail(tr("The printer %1 reported an error.").arg(m_printer.printerName()));
        return false;
    }
    // Counted only once the page has started without an error, so the failure text above names the
    // page as m_pages + 1.
    ++m_pages;
    return true;
}

// Gives the printer its file name back and removes a temporary file that was not put in place.
// Both names are empty for a queue, and then nothing happens.
void PrintJob::dropFile()
{
    if (!m_temporary.isEmpty()) {
        QFile::remove(m_temporary);
        m_temporary.clear();
    }
    if (!m_target.isEmpty()) {
        m_printer.setOutputFileName(m_target);
        m_target.clear();
    }
}

void PrintJob::abort()
{
    if (m_ended)
        return;
    // Set first, so that a further call, such as the destructor's after fail(), does nothing.
    m_ended = true;
    if (m_painter.isActive()) {
        const bool onQueue = printsOnQueue(m_printer);
        // Qt's CUPS engine hands the pages to the server whenever the painter ends: an abandoned job goes
        // there held, and is cancelled at once.
        if (onQueue) {
            // The hold is added to the options already set, and has to be there before the painter
            // ends, since the job is sent at that moment.
            QStringList options = m_printer.printEngine()->property(CupsOptions).toStringList();
            options << QStringLiteral("job-hold-until") << QStringLiteral("indefinite");
            m_printer.printEngine()->setProperty(CupsOptions, options);
        }
        m_printer.abort();
        m_painter.end();
        if (onQueue)
            cancelHeldJob();
    }
    dropFile();
}

// The job's number is not known here, so the job is looked for among the user's own active jobs by
// title and held state.
void PrintJob::cancelHeldJob()
{
    const QByteArray queue = queueOf(m_printer.printerName());
    const QByteArray title = m_title.toUtf8();
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 1, CUPS_WHICHJOBS_ACTIVE);
    // Job numbers rise, so of several matches the highest is the one just sent: of 41 and 44, 44
    // is cancelled. A failed query gives a negative count and 0 stays, which cancels nothing.
    int newest = 0;
    for (int i = 0; i < count; ++i)
        if (jobs[i].state == IPP_JSTATE_HELD && jobs[i].id > newest && title == jobs[i].title)
            newest = jobs[i].id;
    cupsFreeJobs(count, jobs);
    if (newest > 0 && cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), newest, 1) != IPP_STATUS_OK)
        qCWarning(lcPrintJob) << "the abandoned job" << newest << "could not be cancelled:" << serverReason();
}

bool PrintJob::finish()
{
    if (failed())
        return false;
    if (m_ended)
        return true;
    // The painter was never started because no page was begun, so there is nothing to hand over.
    if (!m_painter.isActive()) {
        m_ended = true;
        dropFile();
        return true;
    }
    const bool onQueue = printsOnQueue(m_printer);
    const QString name = m_printer.printerName();
    const bool ended = m_painter.end();
    // The painter is no longer active here, so the abort() inside fail() sends and cancels
    // nothing; it only drops the temporary file.
    if (!ended || m_printer.printerState() == QPrinter::Error) {
        fail(m_target.isEmpty() ? tr("The printer %1 reported an error.").arg(name)
                                : tr("The file %1 cannot be written.").arg(QDir::toNativeSeparators(m_target)));
        return false;
    }
    // The print server took the job, or said why not, as the painter ended.
    if (onQueue && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        fail(tr("The printer %1 did not take the job: %2").arg(name, serverReason()));
        return false;
    }
    if (!m_temporary.isEmpty()) {
        // The file keeps the permissions it had, or gets those of a new file.
        QFile::setPermissions(m_temporary, QFileInfo::exists(m_target) ? QFile::permissions(m_target) : newFilePermissions());
        // Both names are in the same folder, so the rename replaces the target in one step: a
        // reader finds the old file or the complete new one.
        if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0) {
            fail(tr("The file %1 cannot be written: %2")
                     .arg(QDir::toNativeSeparators(m_target), QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
        // Cleared so that dropFile() does not try to remove a file that now has its final name; it
        // still restores the printer's file name.
        m_temporary.clear();
    }
    m_ended = true;
    dropFile();
    return true;
}
