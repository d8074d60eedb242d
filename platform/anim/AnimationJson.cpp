// Reading clips and controllers from JSON, with errors that name the field at fault.
#include "platform/anim/AnimationJson.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/Transform.h"
#include "platform/resources/Resources.h"

namespace platform {

namespace {

using Json = nlohmann::json;

// Turns JSON text into clips and controllers by walking the parsed tree with small typed readers,
// which carry a path string along so that a failure can say where it happened. A bad field is
// thrown as a BadField from however deep the walk is, and Guarded catches it at the entry points
// and turns it into a null result plus a message. A controller is read in dependency order:
// embedded clips, parameters, then layers, and within a layer the states before the default state
// and transitions, because later parts look up names from earlier ones. The registered file
// loaders go through the same parse functions.
struct BadField : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being [[noreturn]] lets value-returning callers such as ParameterType end in Fail with no return
// statement after it. A message reads as path, colon, reason, for example "clip.length: must not
// be negative".
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw BadField(where + ": " + what); }

float Number(const Json& j, const std::string& where) {
    if (!j.is_number()) Fail(where, "expected a number");
    return j.get<float>();
}

// The fallback covers an absent key only: a key that is present but holds null or a string still
// goes through Number and fails. The key is appended to the path, so a bad weight in the second
// layer is reported as "layers[1].weight".
float NumberOr(const Json& obj, const char* key, float fallback, const std::string& where) {
    auto it = obj.find(key);
    return it == obj.end() ? fallback : Number(*it, where + "." + key);
}

bool BoolOr(const Json& obj, const char* key, bool fallback, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_boolean()) Fail(where + "." + key, "expected true or false");
    return it->get<bool>();
}

std::string StringOr(const Json& obj, const char* key, const std::string& fallback, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_string()) Fail(where + "." + key, "expected a string");
    return it->get<std::string>();
}

// [[time, v0, v1, ...], ...] with `width` values per key.
template <class Fn>
void ForKeys(const Json& keys, size_t width, const std::string& where, Fn&& fn) {
    // Hands each key to fn as a flat float array with the time at index 0 and the values from
    // index 1, so the callers choose how to assemble a vector or a quaternion.
    if (!keys.is_array()) Fail(where, "expected an array of keys");
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        const Json& key = keys[i];
        // The size has to match exactly. With width 3 a key has four entries, so a quaternion key
        // of five entries placed under "euler" is rejected instead of being cut short.
        if (!key.is_array() || key.size() != width + 1)
            Fail(at, "expected [time, " + std::to_string(width) + " values]");
        // Five slots hold the time and up to four values, so a width above 4 needs a larger array.
        // The array is local to the iteration, and fn has to copy what it wants to keep.
        float v[5] = {};
        for (size_t k = 0; k <= width; ++k) v[k] = Number(key[k], at);
        fn(v);
    }
}

// Serves both a standalone clip and an entry of a controller's "clips" list; `where` is the root
// that error paths grow from. Failures leave by exception, so a partly filled clip is never
// returned.
std::shared_ptr<AnimationClip> ClipFrom(const Json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "expected an object");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = StringOr(j, "name", "", where);
    clip->isLooping = BoolOr(j, "loop", false, where);
    // The greatest time seen over keys and events, used as the length when the file gives none. It
    // starts at zero, so a clip without keys gets length 0 and negative key times cannot make the
    // length negative.
    float lastTime = 0.0f;
    if (auto tracks = j.find("tracks"); tracks != j.end()) {
        if (!tracks->is_array()) Fail(where + ".tracks", "expected an array");
        for (size_t i = 0; i < tracks->size(); ++i) {
            const std::string at = where + ".tracks[" + std::to_string(i) + "]";
            const Json& t = (*tracks)[i];
            if (!t.is_object()) Fail(at, "expected an object");
            BoneTrack track;
            // A "bone" entry takes precedence: when it is present, "path" is not read at all. With
            // neither, the path stays empty and the track drives the animator's own object.
            if (auto bone = t.find("bone"); bone != t.end()) {
                if (!bone->is_string()) Fail(at + ".bone", "expected a bone name");
                track.bone = ParseHumanBone(bone->get<std::string>());
                if (!track.bone) Fail(at + ".bone", "unknown humanoid bone '" + bone->get<std::string>() + "'");
            } else {
                track.path = StringOr(t, "path", "", at);
            }
            if (auto keys = t.find("position"); keys != t.end())
                ForKeys(*keys, 3, at + ".position", [&](const float* v) {
                    track.position.push_back({v[0], {v[1], v[2], v[3]}});
                    lastTime = std::max(lastTime, v[0]);
                });
            // Both "euler" and "rotation" append to the same rotation channel. A track may carry
            // both, and SortKeys then interleaves their keys by time.
            if (auto keys = t.find("euler"); keys != t.end())
                ForKeys(*keys, 3, at + ".euler", [&](const float* v) {
                    track.rotation.push_back({v[0], EulerToQuat({v[1], v[2], v[3]})});
                    lastTime = std::max(lastTime, v[0]);
                });
            if (auto keys = t.find("rotation"); keys != t.end())
                ForKeys(*keys, 4, at + ".rotation", [&](const float* v) {
                    // The file stores x, y, z, w while the glm constructor takes w first, hence
                    // v[4] in front. The key [0, 0, 0, 0, 1] becomes the identity rotation at time
                    // 0.
                    const glm::quat q(v[4], v[1], v[2], v[3]);
                    // This has to come before normalize, which would divide by a zero length.
                    // Other lengths are accepted and scaled to one, so 0, 0, 0, 2 also gives the
                    // identity.
                    if (glm::length(q) < 1e-6f) Fail(at + ".rotation", "a zero quaternion");
                    track.rotation.push_back({v[0], glm::normalize(q)});
                    lastTime = std::max(lastTime, v[0]);
                });
            if (auto keys = t.find("scale"); keys != t.end())
                ForKeys(*keys, 3, at + ".scale", [&](const float* v) {
                    track.scale.push_back({v[0], {v[1], v[2], v[3]}});
                    lastTime = std::max(lastTime, v[0]);
                });
            clip->tracks.push_back(std::move(track));
        }
    }
    if (auto events = j.find("events"); events != j.end()) {
        if (!events->is_array()) Fail(where + ".events", "expected an array");
        for (size_t i = 0; i < events->size(); ++i) {
            const std::string at = where + ".events[" + std::to_string(i) + "]";
            const Json& e = (*events)[i];
            if (!e.is_object()) Fail(at, "expected an object");
            AnimationEvent event;
            auto time = e.find("time");
            // An event must state its time and its function, whereas its string, float and int
            // arguments fall back to defaults.
            if (time == e.end()) Fail(at + ".time", "missing");
            event.time = Number(*time, at + ".time");
            event.functionName = StringOr(e, "function", "", at);
            if (event.functionName.empty()) Fail(at + ".function", "missing");
            event.stringParameter = StringOr(e, "string", "", at);
            event.floatParameter = NumberOr(e, "float", 0.0f, at);
            event.intParameter = static_cast<int>(NumberOr(e, "int", 0.0f, at));
            lastTime = std::max(lastTime, event.time);
            clip->events.push_back(std::move(event));
        }
    }
    // For keys ending at 2 and an event at 1.9, an omitted "length" gives 2. An explicit value is
    // taken as it stands, even when it is shorter than the last key.
    clip->length = NumberOr(j, "length", lastTime, where);
    // The negated comparison also rejects a NaN, which a plain "less than zero" test would let
    // through.
    if (!(clip->length >= 0.0f)) Fail(where + ".length", "must not be negative");
    // Keys may be listed in any order in the file; the sampling functions expect sorted channels,
    // so this has to follow the last push_back.
    clip->SortKeys();
    return clip;
}

AnimatorControllerParameterType ParameterType(const std::string& text, const std::string& where) {
    if (text == "float") return AnimatorControllerParameterType::Float;
    if (text == "int") return AnimatorControllerParameterType::Int;
    if (text == "bool") return AnimatorControllerParameterType::Bool;
    if (text == "trigger") return AnimatorControllerParameterType::Trigger;
    Fail(where, "unknown parameter type '" + text + "' (float, int, bool or trigger)");
}

AnimatorConditionMode ConditionMode(const std::string& text, const std::string& where) {
    // Built once on first use. The lookup is case-sensitive, so "equals" is refused while "Equals"
    // is found.
    static const std::map<std::string, AnimatorConditionMode> modes = {
        {"If", AnimatorConditionMode::If},         {"IfNot", AnimatorConditionMode::IfNot},
        {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
        {"Equals", AnimatorConditionMode::Equals}, {"NotEqual", AnimatorConditionMode::NotEqual}};
    auto it = modes.find(text);
    if (it == modes.end()) Fail(where, "unknown condition mode '" + text + "'");
    return it->second;
}

// The resolver may be empty, in which case clip names not embedded in the controller go to
// Resources. Paths in messages start at the section name, such as "parameters[0].type", without a
// prefix for the document.
std::shared_ptr<AnimatorController> ControllerFrom(const Json& j, const AnimationJson::ClipResolver& resolver) {
    if (!j.is_object()) Fail("controller", "expected an object");
    auto controller = std::make_shared<AnimatorController>();
    controller->name = StringOr(j, "name", "", "controller");

    std::map<std::string, std::shared_ptr<AnimationClip>> embedded;
    if (auto clips = j.find("clips"); clips != j.end()) {
        if (!clips->is_array()) Fail("clips", "expected an array");
        for (size_t i = 0; i < clips->size(); ++i) {
            auto clip = ClipFrom((*clips)[i], "clips[" + std::to_string(i) + "]");
            // Keyed by the clip's own name, so of two embedded clips with the same name the later
            // one is used by the states.
            embedded[clip->name] = clip;
        }
    }

    if (auto params = j.find("parameters"); params != j.end()) {
        if (!params->is_array()) Fail("parameters", "expected an array");
        for (size_t i = 0; i < params->size(); ++i) {
            const std::string at = "parameters[" + std::to_string(i) + "]";
            const Json& p = (*params)[i];
            if (!p.is_object()) Fail(at, "expected an object");
            const std::string name = StringOr(p, "name", "", at);
            if (name.empty()) Fail(at + ".name", "missing");
            auto& param = controller->AddParameter(name, ParameterType(StringOr(p, "type", "float", at), at + ".type"));
            if (auto d = p.find("default"); d != p.end()) {
                if (d->is_boolean())
                    param.defaultBool = d->get<bool>();
                else {
                    // A numeric default fills all three representations, whatever the declared
                    // type: -1 gives -1.0, -1 and true. A JSON boolean sets just the bool one.
                    const float v = Number(*d, at + ".default");
                    param.defaultFloat = v;
                    param.defaultInt = static_cast<int>(v);
                    param.defaultBool = v != 0.0f;
                }
            }
        }
    }

    auto layers = j.find("layers");
    // Unlike "clips" and "parameters", which may be left out, the layers are mandatory and must
    // not be an empty list.
    if (layers == j.end() || !layers->is_array() || layers->empty()) Fail("layers", "expected at least one layer");
    for (size_t li = 0; li < layers->size(); ++li) {
        const std::string at = "layers[" + std::to_string(li) + "]";
        const Json& l = (*layers)[li];
        if (!l.is_object()) Fail(at, "expected an object");
        auto& layer = controller->AddLayer(StringOr(l, "name", li == 0 ? "Base Layer" : "Layer " + std::to_string(li), at));
        // The first layer defaults to full weight and the others to 0, so an additional layer
        // without "weight" has no effect on the pose until SetLayerWeight raises it.
        layer.defaultWeight = NumberOr(l, "weight", li == 0 ? 1.0f : 0.0f, at);
        layer.iKPass = BoolOr(l, "ikPass", false, at);
        if (auto states = l.find("states"); states != l.end()) {
            if (!states->is_array()) Fail(at + ".states", "expected an array");
            for (size_t si = 0; si < states->size(); ++si) {
                const std::string sat = at + ".states[" + std::to_string(si) + "]";
                const Json& s = (*states)[si];
                if (!s.is_object()) Fail(sat, "expected an object");
                const std::string name = StringOr(s, "name", "", sat);
                if (name.empty()) Fail(sat + ".name", "missing");
                // Default state and transitions refer to states by name, so a repeated name within
                // a layer would make those references ambiguous. The same name on another layer is
                // fine.
                if (layer.FindState(name) >= 0) Fail(sat + ".name", "a second state named '" + name + "'");
                std::shared_ptr<AnimationClip> clip;
                const std::string clipName = StringOr(s, "clip", "", sat);
                if (!clipName.empty()) {
                    auto found = embedded.find(clipName);
                    // Embedded clips come first, then the caller's resolver if there is one, then
                    // Resources. A resolver that returns null is not followed by a Resources
                    // lookup; the state is reported as having no clip.
                    clip = found != embedded.end() ? found->second
                           : resolver            ? resolver(clipName)
                                                 : Resources::Load<AnimationClip>(clipName);
                    if (!clip) Fail(sat + ".clip", "no clip '" + clipName + "'");
                }
                auto& state = layer.AddState(name, clip);
                state.speed = NumberOr(s, "speed", 1.0f, sat);
                state.tag = StringOr(s, "tag", "", sat);
            }
        }
        const std::string defaultState = StringOr(l, "defaultState", "", at);
        // Checked after the states are in place, since FindState searches the layer built so far.
        // Without the key, layer.defaultState is left untouched here.
        if (!defaultState.empty()) {
            layer.defaultState = layer.FindState(defaultState);
            if (layer.defaultState < 0) Fail(at + ".defaultState", "no state '" + defaultState + "'");
        }
        if (auto transitions = l.find("transitions"); transitions != l.end()) {
            if (!transitions->is_array()) Fail(at + ".transitions", "expected an array");
            for (size_t ti = 0; ti < transitions->size(); ++ti) {
                const std::string tat = at + ".transitions[" + std::to_string(ti) + "]";
                const Json& t = (*transitions)[ti];
                if (!t.is_object()) Fail(tat, "expected an object");
                const std::string from = StringOr(t, "from", "Any State", tat);
                const std::string to = StringOr(t, "to", "", tat);
                // A missing "from" has already become "Any State", which is not looked up as a
                // state. "to" has no such default, so leaving it out ends in the error below.
                if (from != "Any State" && layer.FindState(from) < 0) Fail(tat + ".from", "no state '" + from + "'");
                if (layer.FindState(to) < 0) Fail(tat + ".to", "no state '" + to + "'");
                auto& transition = layer.AddTransition(from, to);
                transition.duration = NumberOr(t, "duration", 0.25f, tat);
                transition.hasFixedDuration = BoolOr(t, "fixedDuration", true, tat);
                // The presence of the key is what switches the exit time on. When it is absent,
                // the 1.0 stored on the next line is a placeholder that the animator does not
                // consult.
                transition.hasExitTime = t.contains("exitTime");
                transition.exitTime = NumberOr(t, "exitTime", 1.0f, tat);
                transition.offset = NumberOr(t, "offset", 0.0f, tat);
                transition.canTransitionToSelf = BoolOr(t, "canTransitionToSelf", false, tat);
                if (auto conditions = t.find("conditions"); conditions != t.end()) {
                    if (!conditions->is_array()) Fail(tat + ".conditions", "expected an array");
                    for (size_t ci = 0; ci < conditions->size(); ++ci) {
                        const std::string cat = tat + ".conditions[" + std::to_string(ci) + "]";
                        const Json& c = (*conditions)[ci];
                        if (!c.is_object()) Fail(cat, "expected an object");
                        const std::string parameter = StringOr(c, "parameter", "", cat);
                        bool known = false;
                        for (const auto& p : controller->parameters) known = known || p.name == parameter;
                        // Fails at load time on a misspelled parameter. In the animator a
                        // condition on an unknown parameter simply does not hold, so the
                        // transition would silently never fire.
                        if (!known) Fail(cat + ".parameter", "no parameter '" + parameter + "'");
                        transition.AddCondition(ConditionMode(StringOr(c, "mode", "If", cat), cat + ".mode"),
                                                NumberOr(c, "threshold", 0.0f, cat), parameter);
                    }
                }
            }
        }
    }
    return controller;
}

template <class T, class Fn>
std::shared_ptr<T> Guarded(std::string_view text, std::string* error, Fn&& fn) {
    // Converts exceptions into the null-plus-message result of the public functions. `error` may
    // be null, and it is left untouched on success. Exceptions of other types, for instance one
    // thrown by a resolver, pass through to the caller.
    try {
        return fn(Json::parse(text));
    } catch (const Json::parse_error& e) {
        if (error) *error = std::string("not valid JSON: ") + e.what();
    } catch (const BadField& e) {
        if (error) *error = e.what();
    } catch (const Json::exception& e) {
        if (error) *error = e.what();
    }
    return nullptr;
}

// Reads the whole file, then picks the parser by the flag. A controller is parsed here without a
// resolver, so clips it names but does not embed are loaded through Resources in the course of
// this call.
std::shared_ptr<Asset> LoadFile(const std::string& file, std::string* error, bool controller) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read the file";
        return nullptr;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string message;
    std::shared_ptr<Asset> asset;
    if (controller)
        asset = AnimationJson::ParseController(buffer.str(), &message);
    else
        asset = AnimationJson::ParseClip(buffer.str(), &message);
    if (!asset && error) *error = message;
    return asset;
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationJson::ParseClip(std::string_view json, std::string* error) {
    return Guarded<AnimationClip>(json, error, [](const Json& j) { return ClipFrom(j, "clip"); });
}

std::shared_ptr<AnimatorController> AnimationJson::ParseController(std::string_view json, std::string* error,
                                                                   const ClipResolver& resolver) {
    return Guarded<AnimatorController>(json, error, [&](const Json& j) { return ControllerFrom(j, resolver); });
}

void AnimationJson::RegisterLoaders() {
    // The two loaders differ just in the flag passed to LoadFile, which selects the clip or the
    // controller parser.
    Resources::AddFileLoader(".anim", [](const std::string& file, std::string* error) {
        return LoadFile(file, error, false);
    });
    Resources::AddFileLoader(".controller", [](const std::string& file, std::string* error) {
        return LoadFile(file, error, true);
    });
}

}  // namespace platform
