// What the record navigator drives: the moves and the edit cycle of a window's records, and the state
// its buttons follow. A window's logic implements it (MasterFile does); TableNavigatorTarget drives a
// plain Table.
//
// An operation that the user's answer or a refused rule stops throws EAbort after saying why; any other
// failure throws an Exception whose text the navigator shows.
#pragma once

#include <QObject>

class NavigatorTarget {
public:
    virtual ~NavigatorTarget() = default;

    virtual void first() = 0;
    virtual void prior() = 0;
    virtual void next() = 0;
    virtual void last() = 0;
    virtual void insertRecord() = 0;
    virtual void deleteRecord() = 0;
    virtual void postRecord() = 0;   // the post button: saves without asking
    virtual void cancelRecord() = 0;

    virtual bool isEditing() const = 0;
    virtual bool isEmpty() const = 0;
    virtual bool isBof() const = 0;  // on the first record
    virtual bool isEof() const = 0;  // on the last record

    // The object whose navigatorStateChanged() signal tells the navigator to look at the state again.
    virtual QObject* stateNotifier() = 0;
};
