// One print job on a QPrinter, the one print loop of labels and reports: the job is opened at its first
// page, every further page is started through newPage(), and the printer's state is checked all along,
// so that a printer that fails is told to the user with its reason and never reported as printed.
//
// Job rules:
//  (1) a page that cannot be started, or a printer that falls into its error state, fails the job: the
//      job is abandoned and errorText() gives the user's text with the reason;
//  (2) on a print queue the print server is asked first: a queue it does not know or that refuses jobs
//      fails the job before anything is painted, with the reason the queue gives;
//  (3) the print server takes the job when the painter ends; a job it refuses fails with its reason;
//  (4) a job printed to a file is written to a temporary file in the same folder and renamed onto the
//      file when the job ends well (keeping the permissions of the file it replaces, else those of a
//      new file); a job that fails or is abandoned leaves no file of its own, and a file that was there
//      before stays as it was;
//  (5) a job abandoned on a print queue prints nothing (the server gets it held and cancels it);
//  (6) the printer's output file name is the caller's again once the job has ended.
#pragma once

#include <QPainter>
#include <QString>

class QPrinter;

class PrintJob {
public:
    // title names the job on the print server.
    PrintJob(QPrinter& printer, const QString& title);
    // Abandons a job that was started and not finished.
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Starts the next page: the first call opens the job (the printer's page layout as it is then),
    // the others start a new page. False when the job failed (see errorText()).
    bool beginPage();
    // The painter on the printer; active from the first beginPage() until the job ends.
    QPainter& painter() { return m_painter; }
    int pagesStarted() const { return m_pages; }

    // Ends the job and hands it over (the print server, the file put in place). False when it failed.
    // A job that printed no page ends without a job and answers true.
    bool finish();
    // Abandons the job: nothing is printed, no file is left.
    void abort();

    bool failed() const { return !m_error.isEmpty(); }
    // The user's text for a failed job, with the reason; empty when it did not fail.
    QString errorText() const { return m_error; }

private:
    bool open();
    bool checkPrinter();
    void fail(const QString& text);
    void dropFile();
    void cancelHeldJob();

    QPrinter& m_printer;
    QString m_title;
    QPainter m_painter;
    QString m_target;     // the file the caller asked for, when printing to a file
    QString m_temporary;  // the file written meanwhile
    int m_pages = 0;
    bool m_ended = false;
    QString m_error;
};
