#include "app/services/wholefile.h"

#include "tests/support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray contents(QString const& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// A disk with room for part of the file: whatever the room, the file is either the new
// one whole or the old one untouched, and nothing is left beside it. A buffered write
// fails only as the file is committed, which went unseen and left an empty file.
TEST(WholeFile, AFileIsSavedWholeOrTheOldOneStaysAndAFullDiskSaysWhy) {
    const QByteArray before("the picture shown until now");
    const QByteArray next(9000, 'x');  // fits a write buffer, as a thumbnail does
    for (const rlim_t room : {rlim_t(0), rlim_t(100), rlim_t(8999), rlim_t(9000)}) {
        SCOPED_TRACE(room);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("thumbnail.png"));
        ASSERT_FALSE(saveWholeFile(path, before));
        std::optional<QString> failed;
        {
            zp::test::FileSizeLimit full(room);
            failed = saveWholeFile(path, next);
        }
        if (room >= rlim_t(next.size())) {
            EXPECT_FALSE(failed) << failed->toStdString();
            EXPECT_EQ(contents(path), next);
        } else {
            ASSERT_TRUE(failed) << "a cut-short file was reported as saved";
            EXPECT_FALSE(failed->isEmpty());
            EXPECT_EQ(contents(path), before);
        }
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"thumbnail.png"});
    }
}

}  // namespace
