// The configuration asset of one analytics back-end, and how such assets are read from their JSON.
//
// An asset names its kind and its fields, e.g. content/InformationCollection/AdjustConfig.json:
//   {"kind": "IC.Adjust.AdjustConfig", "isEnabled": true, "appToken": "...",
//    "adjustLogLevel": "Info", "adjustEnvironment": "Sandbox"}
#pragma once

#include <memory>
#include <string>

#include "platform/resources/Asset.h"

namespace InformationCollection {

class ICConfigBase : public platform::Asset {
public:
    // Only enabled configurations make a back-end.
    bool isEnabled = false;
    // The full type name of the back-end this configuration makes.
    virtual std::string IcMgrPath() const = 0;
};

// The configuration in one text asset, by its "kind"; null (and a warning naming the file and the
// field) when the kind is unknown or the text is not a JSON object. A bad field value logs a
// warning and keeps the field's default.
std::shared_ptr<ICConfigBase> ParseICConfig(const platform::TextAsset& asset);

}  // namespace InformationCollection
