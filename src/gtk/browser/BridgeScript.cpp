#include "gtk/browser/BridgeScript.h"

#include "gtk/app/TextCodec.h"

#include <glib.h>

namespace gsgtk {
namespace {

// A JSON string literal for UTF-8 text.
std::string JsString(const std::string& utf8) {
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20 || c == '<') {  // '<' keeps "</script>" harmless in any embedding
                char buf[8];
                g_snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

}  // namespace

std::string BridgeScript::Source(const std::string& version, const std::string& key) {
    std::string methods = "[";
    for (const gs::BridgeMethod& m : gs::StandardBridgeMethods()) {
        if (methods.size() > 1) methods += ",";
        methods += "[" + JsString(m.name) + "," + std::to_string(m.arg_count) + "]";
    }
    methods += "]";
    const std::string ver = JsString(TextCodec::Utf8FromCp936(gs::MiniVersionText(version)));
    return R"JS((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.)JS" + std::string(kBridgeHandlerName) + R"JS(;
  if (!channel) return;
  var key = )JS" + JsString(key) + R"JS(;
  var send = channel.postMessage.bind(channel);
  // The page can find the handler by name (the engine does not let it be hidden), but a
  // message without this script's key is not a call.
  function post(message) { send([key, message]); }
  var methods = )JS" + methods + R"JS(;
  var version = )JS" + ver + R"JS(;
  function fail() { return new Error('Unspecified error'); }
  // Script value -> text, as an automation string conversion does it: null has no text form.
  function text(v) {
    switch (typeof v) {
      case 'string': return v;
      case 'undefined': return '';
      case 'boolean': return v ? 'True' : 'False';
      case 'number': return String(v);
    }
    if (v === null) throw fail();
    try { return String(v); } catch (e) { throw fail(); }
  }
  var external = Object.create(null);  // the nine methods and nothing inherited
  methods.forEach(function (m) {
    var name = m[0], count = m[1];
    external[name] = function () {
      if (arguments.length !== count) throw fail();
      var message = [name];
      for (var i = count - 1; i >= 0; --i) message.push('t', text(arguments[i]));
      if (name === 'get_mini_ver') return version;
      post(message);
    };
  });
  Object.freeze(external);
  try {
    Object.defineProperty(window, 'external', { value: external, configurable: false, writable: false });
  } catch (e) {}
})();)JS";
}

JSCValue* BridgeScript::Unwrap(JSCValue* posted, const std::string& key) {
    if (!posted || !jsc_value_is_array(posted)) return nullptr;
    JSCValue* sent_key = jsc_value_object_get_property_at_index(posted, 0);
    bool ok = false;
    if (sent_key && jsc_value_is_string(sent_key)) {
        char* text = jsc_value_to_string(sent_key);
        ok = text && key == text;
        g_free(text);
    }
    if (sent_key) g_object_unref(sent_key);
    return ok ? jsc_value_object_get_property_at_index(posted, 1) : nullptr;
}

std::optional<BridgeCall> BridgeScript::Parse(JSCValue* message) {
    if (!message || !jsc_value_is_array(message)) return std::nullopt;
    JSCValue* length_value = jsc_value_object_get_property(message, "length");
    const int length = length_value ? jsc_value_to_int32(length_value) : 0;
    if (length_value) g_object_unref(length_value);
    // A name and at most a few argument pairs: no method takes more than one argument.
    if (length < 1 || length > 1 + 2 * 8 || (length - 1) % 2 != 0) return std::nullopt;

    auto text_at = [message](unsigned index, std::string& out) {
        JSCValue* v = jsc_value_object_get_property_at_index(message, index);
        const bool ok = v && jsc_value_is_string(v);
        if (ok) {
            char* s = jsc_value_to_string(v);
            out = s ? s : "";
            g_free(s);
        }
        if (v) g_object_unref(v);
        return ok;
    };
    BridgeCall call;
    std::string name;
    if (!text_at(0, name)) return std::nullopt;
    call.name = TextCodec::Cp936FromUtf8(name);
    for (int i = 1; i < length; i += 2) {
        std::string kind, value;
        if (!text_at(static_cast<unsigned>(i), kind)) return std::nullopt;
        if (kind == "t" && text_at(static_cast<unsigned>(i + 1), value))
            call.args.push_back(gs::BridgeArg::Text(TextCodec::Cp936FromUtf8(value)));
        else
            call.args.push_back(gs::BridgeArg::Unconvertible());
    }
    return call;
}

}  // namespace gsgtk
