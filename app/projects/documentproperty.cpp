/*
 * Reads and writes a project's name as a small JSON object. read() takes the file through opening,
 * a bounded read and decodeName(), and the first step that fails prints its reason and yields the
 * localized "Untitled". Names pass through the same length bound in both directions.
 */
#include "app/projects/documentproperty.h"

#include "app/projects/printline.h"
#include "engine/localization.h"
#include "engine/projectname.h"

#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace {

DocumentProperty untitled() { return {QString::fromStdString(Localization::localized("Untitled"))}; }

// The name of a decoded object, or why there is none.
QString decodeName(QByteArray const& bytes, QString& error) {
    // The parser reports malformed JSON by throwing; the catch below turns that into an error
    // text, so read() handles it like a missing key.
    try {
        const auto document = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd());
        if (!document.is_object()) {
            error = QStringLiteral("the content is not an object");
            return {};
        }
        const auto found = document.find("name");
        if (found == document.end()) {
            error = QStringLiteral("the key \"name\" is missing");
            return {};
        }
        if (!found->is_string()) {
            error = QStringLiteral("the value of \"name\" is not text");
            return {};
        }
        return QString::fromStdString(zp::boundedProjectName(found->get<std::string>()));
    } catch (nlohmann::json::exception const& e) {
        error = QString::fromUtf8(e.what());
        return {};
    }
}

}  // namespace

DocumentProperty DocumentProperty::read(QString const& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printLine(QStringLiteral("DocumentProperty.read error for %1: %2").arg(path, file.errorString()));
        return untitled();
    }
    // One byte more than a property file may hold tells one too long without reading it all.
    const QByteArray bytes = file.read(qint64(zp::kMostPropertyFileBytes) + 1);
    // A failed read can still return some bytes, or none like an empty file, so the file's error
    // state is asked before the content is used.
    if (file.error() != QFileDevice::NoError) {
        printLine(QStringLiteral("DocumentProperty.read error for %1: %2").arg(path, file.errorString()));
        return untitled();
    }
    // A file of exactly the limit passes; the one extra byte requested above is what makes a
    // longer one show here.
    if (qint64(bytes.size()) > qint64(zp::kMostPropertyFileBytes)) {
        printLine(QStringLiteral("DocumentProperty.read error for %1: it is longer than %2 bytes")
                      .arg(path)
                      .arg(zp::kMostPropertyFileBytes));
        return untitled();
    }
    QString error;
    QString name = decodeName(bytes, error);
    // The error text, not the name, tells failure: {"name": ""} decodes without an error and keeps
    // its empty name.
    if (!error.isEmpty()) {
        printLine(QStringLiteral("DocumentProperty.decode error for %1: %2").arg(QFileInfo(path).fileName(), error));
        return untitled();
    }
    return {std::move(name)};
}

QByteArray DocumentProperty::encode() const {
    nlohmann::json document = nlohmann::json::object();
    document["name"] = zp::boundedProjectName(name.toStdString());
    return QByteArray::fromStdString(document.dump());
}
