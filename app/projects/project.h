// One project folder as the interface sees it: where it is, the name the user
// gave it, its id (the folder's name), its picture, when it was last saved,
// whether another program had it open when the folder was read, and whether its
// rights forbid the program to read it (then it has no name, picture or date).
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

struct Project {
    QString path;
    QString name;
    QString id;
    std::optional<QString> thumbnailURL;
    QDateTime date;
    bool inUse = false;
    bool unreadable = false;
    bool operator==(const Project&) const = default;

    // What a lookup that finds nothing stands for: no folder, dated now.
    static Project empty() { return Project{{}, {}, {}, std::nullopt, QDateTime::currentDateTimeUtc()}; }
};
