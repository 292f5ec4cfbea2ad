/*
 * Turns an engine element or option into the object the interface lists, delegating to a
 * constructor that takes plain values; a name, label or icon that decodeUtf8 gives no value for
 * becomes an empty QString.
 */
#include "bridge/elementdescription.h"

#include "bridge/utf8text.h"
#include "engine/bridgerecords.h"
#include "engine/element.h"

ElementDescription::ElementDescription(zp::Element const& element)
    : ElementDescription(decodeUtf8(element.name()).value_or(QString()), element.zephanId, element.visibility) {}

// The identifier is built from the id alone, so setName leaves it as it is.
ElementDescription::ElementDescription(QString name, zp::ZephanId id, uint8_t visibilityMode)
    : name_(std::move(name)), zephanId_(id), visibilityMode_(visibilityMode),
      identifier_(QString::fromStdString(id.toUiIdentifier())) {}

OptionIconsToogle::OptionIconsToogle(zp::OptionIcon const& option)
    : OptionIconsToogle(decodeUtf8(option.label).value_or(QString()), decodeUtf8(option.icon).value_or(QString()),
                        option.uniqueId) {}

OptionIconsToogle::OptionIconsToogle(QString label, QString icon, int64_t uniqueId)
    : label_(std::move(label)), icon_(std::move(icon)), uniqueId_(uniqueId) {}
