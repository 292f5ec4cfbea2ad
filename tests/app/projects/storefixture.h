// A project store in the test's own HOME (the data folder's "documents"), with helpers
// that make project folders by hand and read what the operations printed.
#pragma once

#include "app/projects/projectfolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace morvel::test {

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        store = *projectsFolder();
        QDir(store).removeRecursively();
        QFile::remove(store);  // a test may leave a file in its place
        ASSERT_TRUE(QDir().mkpath(store));
    }

    // A folder with "property.json" holding the text, and a "database" dated secondsAgo.
    QString addFolder(QString const& id, QByteArray const& property, std::optional<int> secondsAgo = 0) {
        const QString folder = store + "/" + id;
        QDir().mkpath(folder);
        if (!property.isNull()) write(folder + "/property.json", property);
        if (secondsAgo) {
            write(folder + "/database", "db");
            setAge(folder + "/database", *secondsAgo);
        }
        return folder;
    }
    QString addProject(QString const& id, QString const& name, int secondsAgo = 0) {
        return addFolder(id, "{\"name\":\"" + name.toUtf8() + "\"}", secondsAgo);
    }
    static void write(QString const& path, QByteArray const& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    static QByteArray read(QString const& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void setAge(QString const& path, int secondsAgo) {
        const std::time_t when = std::time(nullptr) - secondsAgo;
        struct timespec times[2] = {{when, 0}, {when, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    }
    static QString trashFolder() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    }

    QString store;
};

}  // namespace morvel::test
