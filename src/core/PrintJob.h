#pragma once

#include <QString>
#include <QStringList>

// The unit of work of every output run: one card per path, in order, with its caption (lines
// joined by CR LF), and the header and footer with their job-level placeholders replaced.
struct PrintJob {
    QStringList paths;
    QStringList captions; // parallel to paths
    QString header;
    QString footer;
    // A job of rows rather than cards (the settings window's): how many cards each row prints,
    // -1 for as many as the settings say. Empty in a job of cards, as every run prints it.
    QList<int> copies;

    bool isEmpty() const { return paths.isEmpty(); }
    bool operator==(const PrintJob &) const = default;
};

// Turns a job of rows with their counts (the settings window's) into the cards it prints, each
// row's cards one after the other; a count of -1 is `copiesEach`. A job of cards comes back as it is.
PrintJob cardsOfRows(const PrintJob &rows, int copiesEach);
