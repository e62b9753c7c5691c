#pragma once

#include "figure_need.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

class Database;

// The figures a year's data lacks, as the user gave them, kept in the year's
// database (one per year and name; a figure given again replaces the one before).
std::optional<QString> StoredUserFigure(Database& db, const FigureNeed& need);
// Stores a figure; false, with *error set, when the value is no such figure or the
// database refuses it.
bool StoreUserFigure(Database& db, const FigureNeed& need, const QString& value, QString* error);
// "YEAR:NAME=VALUE", as the command line gives a figure: checked and stored.
bool StoreGivenFigure(Database& db, const QString& given, QString* error);

// Finds the figures one piece of work needs: those the user gave before, else
// asks for them once (where the program can ask) and keeps the answers. Remembers
// which figures came from the user, for the report's note, and which are still
// missing, for the refusal.
class UserFigures {
public:
    explicit UserFigures(Database& db) : db_(db) {}

    std::optional<QString> find(const FigureNeed& need);
    FigureLookup lookup() {
        return [this](const FigureNeed& n) { return find(n); };
    }

    struct Used {
        FigureNeed need;
        QString value;
    };
    const QVector<Used>& entered() const { return entered_; }
    const QVector<FigureNeed>& missing() const { return missing_; }

    // The note a report prints under its totals: one line per figure entered by
    // the user; empty when none was used.
    QStringList noteLines(bool french) const;
    // The command line's refusal: the figures missing and how to give them.
    QString refusal() const;
    // The windows' warning after a piece of work for which figures were declined.
    QString declined(bool french) const;

private:
    std::optional<QString> ask(const FigureNeed& need);

    Database& db_;
    QHash<QString, std::optional<QString>> found_; // by year and name
    QVector<Used> entered_;
    QVector<FigureNeed> missing_;
};
