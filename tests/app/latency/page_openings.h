#pragma once

#include "tests/support/forwarding_proxy.h"
#include "tests/support/results_school.h"

#include <QList>
#include <QString>

namespace velmora::test {

// A school with something on every main page: Basic 7 with three learners, both subjects marked
// and calculated, its Mathematics teacher also its class teacher, and a term that runs today.
struct LatencySchool {
    ResultsSchool school;

    static LatencySchool create(const QString& name);
};

// Opening one main page: who opens it, where, and a text its content draws once it is shown
// (empty: the page shows nothing beyond its frame). With press, what is measured is pressing that
// button once the page has opened, until its window shows pressed.
struct Opening {
    QString page;
    bool asTeacher = false;
    QString location;
    QString content;
    QString press = {};
    QString pressed = {};
};

QList<Opening> mainPageOpenings(const LatencySchool& made);

// What one opening cost on a network that answers every request late.
struct OpeningCost {
    int requests = 0;
    int chainToContent = 0; // the longest chain of requests that waited for one another
    int chainToQuiet = 0;   // the same, counting requests sent after the content showed
    qint64 contentMs = -1;  // from the click to the content drawn; -1 when it never showed
};

// The longest chain of trips where each came after the answer of the one before.
int longestChain(const QList<ForwardingProxy::Trip>& trips);

// Signs in as the opening's account on a fresh window behind network, opens a neutral page so
// that the workspace shell's own reads are done, then opens the page and measures it (or, for an
// opening with a press, opens the page, waits until it is quiet, and measures the press).
OpeningCost measureOpening(const LatencySchool& made, const Opening& opening,
                           ForwardingProxy& network, int delayMs);

} // namespace velmora::test
