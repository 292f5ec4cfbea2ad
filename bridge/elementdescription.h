// One element as the interface lists it, and one option toggle of the active
// tool. Both are shared objects: the sidebar and the toolbar keep and compare
// them by identity, so they travel as shared pointers.
#pragma once

#include "engine/zephanid.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

namespace zp {
class Element;
struct OptionIcon;
}  // namespace zp

class ElementDescription {
public:
    // Reads the element's name, id and visibility; safe on any thread while the
    // caller keeps the element from changing.
    explicit ElementDescription(zp::Element const& element);
    ElementDescription(QString name, zp::ZephanId id, uint8_t visibilityMode);

    QString const& name() const { return name_; }
    // Only the name changes after construction (a rename shown before the engine's next list).
    void setName(QString name) { name_ = std::move(name); }
    zp::ZephanId zephanId() const { return zephanId_; }
    // 0 hidden, 1 visible.
    uint8_t visibilityMode() const { return visibilityMode_; }
    // "type-elementId-topologyId", made once.
    QString const& identifier() const { return identifier_; }

private:
    QString name_;
    zp::ZephanId zephanId_;
    uint8_t visibilityMode_ = 0;
    QString identifier_;
};

class OptionIconsToogle {
public:
    explicit OptionIconsToogle(zp::OptionIcon const& option);
    OptionIconsToogle(QString label, QString icon, int64_t uniqueId);

    QString const& label() const { return label_; }
    QString const& icon() const { return icon_; }
    int64_t uniqueId() const { return uniqueId_; }

private:
    QString label_;
    QString icon_;
    int64_t uniqueId_ = 0;
};

using ElementDescriptions = QList<std::shared_ptr<ElementDescription>>;
using OptionIconsToogles = QList<std::shared_ptr<OptionIconsToogle>>;
