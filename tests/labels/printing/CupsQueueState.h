// Turns a queue of the test's private CUPS scheduler away from jobs, or back, as its operator would
// (cupsreject -r / cupsaccept), through the scheduler the CUPS client was pointed at.
#pragma once

#include <QByteArray>
#include <QString>
#include <cups/cups.h>

namespace CupsQueueState {

// Answers the server's complaint, empty when it did as asked.
inline QString setAccepting(const QByteArray& queue, bool accepting, const QByteArray& reason = {})
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.constData());
    ipp_t* request = ippNewRequest(accepting ? IPP_OP_CUPS_ACCEPT_JOBS : IPP_OP_CUPS_REJECT_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    if (!reason.isEmpty())
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_TEXT, "printer-state-message", nullptr, reason.constData());
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
    return cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE ? QString::fromUtf8(cupsLastErrorString()) : QString();
}

// The jobs of a queue not yet finished (pending, held or printing).
inline int activeJobs(const QByteArray& queue)
{
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(count, jobs);
    return count;
}

}  // namespace CupsQueueState
