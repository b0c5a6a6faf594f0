/*
 * Builds the page-side bridge script and reads back what it posts. Source splices the method
 * table, the baked version text, the kinds with no text form and the view's key into one
 * self-invoking script, each value quoted by JsString. Unwrap checks the key at index 0 of a
 * posted array and hands back the message at index 1. Caller reads the calling document from index
 * 2. Parse turns the message into a BridgeCall, with the name and the string values made CP936.
 * Unwrap has to succeed before Parse runs, and Caller is given the posted array, not the message.
 */
#include "gtk/browser/BridgeScript.h"

#include "core/browser/PageValueText.h"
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

// A value as the page script sent it, its text made narrow here. A kind that does not
// match its value is no value the script sends: it has no text form.
gs::PageValue PageValueOf(const std::string& kind, JSCValue* v) {
    // The conversion runs only for the string and object kinds; the engine's copy is freed with
    // g_free.
    auto text = [v]() {
        char* s = jsc_value_to_string(v);
        std::string out = s ? TextCodec::Cp936FromUtf8(s) : std::string();
        g_free(s);
        return out;
    };
    // Undefined is tested before the null check on v, so a missing value declared undefined still
    // reads as Undefined. Every other kind must match the value's real type. The object kind
    // arrives as a string because the script sends String(v) for it.
    if (kind == "undefined") return gs::PageValue::Undefined();
    if (v && kind == "boolean" && jsc_value_is_boolean(v)) return gs::PageValue::Boolean(jsc_value_to_boolean(v));
    if (v && kind == "number" && jsc_value_is_number(v)) return gs::PageValue::Number(jsc_value_to_double(v));
    if (v && kind == "string" && jsc_value_is_string(v)) return gs::PageValue::String(text());
    if (v && kind == "object" && jsc_value_is_string(v)) return gs::PageValue::Object(text());
    // An unknown kind, or a kind that does not match its value, ends up here.
    return gs::PageValue::Null();
}

}  // namespace

std::string BridgeScript::Source(const std::string& version, const std::string& key) {
    std::string methods = "[";
    for (const gs::BridgeMethod& m : gs::StandardBridgeMethods()) {
        // A comma goes in only after the first entry, once the text holds more than the opening
        // bracket. The result looks like [["name",1],...].
        if (methods.size() > 1) methods += ",";
        methods += "[" + JsString(m.name) + "," + std::to_string(m.arg_count) + "]";
    }
    methods += "]";
    // The core gives CP936 text; the script needs it as UTF-8 before it is quoted.
    const std::string ver = JsString(TextCodec::Utf8FromCp936(gs::MiniVersionText(version)));
    std::string no_text = "[";
    // Each kind is tested against the core's rule, and those with no text form are listed for the
    // script. The script then throws for them before anything is posted.
    for (gs::PageValueKind k : {gs::PageValueKind::Undefined, gs::PageValueKind::Null, gs::PageValueKind::Boolean,
                                gs::PageValueKind::Number, gs::PageValueKind::String, gs::PageValueKind::Object}) {
        if (gs::PageValueHasText(k)) continue;
        if (no_text.size() > 1) no_text += ",";
        no_text += JsString(gs::PageValueKindName(k));
    }
    no_text += "]";
    return R"JS((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.)JS" +
           std::string(kBridgeHandlerName) + R"JS(;
  if (!channel) return;
  var key = )JS" +
           JsString(key) + R"JS(;
  var send = channel.postMessage.bind(channel);
  // Which document calls: this one, read when the call is made. The top document and the
  // location cannot be redefined by the page (the engine makes them unforgeable).
  var self = window, loc = window.location;
  function caller() {
    var top = false, origin = 'null';
    try { top = self.top === self; } catch (e) {}
    try { if (loc && typeof loc.origin === 'string') origin = loc.origin; } catch (e) {}
    return [top, origin];
  }
  // The page can find the handler by name (the engine does not let it be hidden), but a
  // message without this script's key is not a call.
  function post(message) { send([key, message, caller()]); }
  var methods = )JS" +
           methods + R"JS(;
  var version = )JS" +
           ver + R"JS(;
  function fail() { return new Error('Unspecified error'); }
  // Each value goes over typed, with its kind; the shell turns it into text. A kind with
  // no text form fails the call here and now, so the page sees the error synchronously.
  var noText = )JS" +
           no_text + R"JS(;
  function kindOf(v) {
    if (v === null) return 'null';
    var k = typeof v;
    return k === 'undefined' || k === 'boolean' || k === 'number' || k === 'string' ? k : 'object';
  }
  function pair(v) {
    var k = kindOf(v);
    if (noText.indexOf(k) >= 0) throw fail();
    if (k !== 'object') return [k, k === 'undefined' ? '' : v];
    try { return [k, String(v)]; } catch (e) { throw fail(); }
  }
  var external = Object.create(null);  // the nine methods and nothing inherited
  methods.forEach(function (m) {
    var name = m[0], count = m[1];
    external[name] = function () {
      if (arguments.length !== count) throw fail();
      var message = [name];
      for (var i = count - 1; i >= 0; --i) message.push.apply(message, pair(arguments[i]));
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

// The key must be a string at index 0 that equals the view's key byte for byte. Only then is index
// 1 fetched, as a new reference for the caller.
JSCValue* BridgeScript::Unwrap(JSCValue* posted, const std::string& key) {
    if (!posted || !jsc_value_is_array(posted)) return nullptr;
    JSCValue* sent_key = jsc_value_object_get_property_at_index(posted, 0);
    bool ok = false;
    if (sent_key && jsc_value_is_string(sent_key)) {
        char* text = jsc_value_to_string(sent_key);
        ok = text && key == text;
        g_free(text);
    }
    // The getter returned a new reference, so it is released whether or not the key matched.
    if (sent_key) g_object_unref(sent_key);
    return ok ? jsc_value_object_get_property_at_index(posted, 1) : nullptr;
}

gs::BridgeCaller BridgeScript::Caller(JSCValue* posted) {
    // Anything unexpected is a frame of no origin: it may do nothing.
    gs::BridgeCaller caller{false, "null"};
    if (!posted || !jsc_value_is_array(posted)) return caller;
    JSCValue* info = jsc_value_object_get_property_at_index(posted, 2);
    if (info && jsc_value_is_array(info)) {
        JSCValue* top = jsc_value_object_get_property_at_index(info, 0);
        JSCValue* origin = jsc_value_object_get_property_at_index(info, 1);
        // The caller is filled in only when both items have the expected types. Otherwise the
        // frame-of-no-origin default stands, even when info is an array.
        if (top && origin && jsc_value_is_boolean(top) && jsc_value_is_string(origin)) {
            char* text = jsc_value_to_string(origin);
            caller.top_document = jsc_value_to_boolean(top);
            // A null string from the engine reads as "null", the same as the default.
            caller.document = text ? TextCodec::Cp936FromUtf8(text) : "null";
            g_free(text);
        }
        if (top) g_object_unref(top);
        if (origin) g_object_unref(origin);
    }
    if (info) g_object_unref(info);
    return caller;
}

std::optional<BridgeCall> BridgeScript::Parse(JSCValue* message) {
    if (!message || !jsc_value_is_array(message)) return std::nullopt;
    JSCValue* length_value = jsc_value_object_get_property(message, "length");
    // A length shaped like 1+2n with n up to 8 is accepted: 1, 3, …, 17. A length of 4 is
    // rejected.
    const int length = length_value ? jsc_value_to_int32(length_value) : 0;
    if (length_value) g_object_unref(length_value);
    // A name and at most a few argument pairs: no method takes more than one argument.
    if (length < 1 || length > 1 + 2 * 8 || (length - 1) % 2 != 0) return std::nullopt;

    // Returns false for a missing item or one that is not a string; out is left untouched then.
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
    // The name is made CP936 so that it matches the table's names for IdOfName.
    call.name = TextCodec::Cp936FromUtf8(name);
    // Pairs sit at indexes (1,2), (3,4) and on. The script pushes the last argument first, so args
    // come out already in dispatch order.
    for (int i = 1; i < length; i += 2) {
        std::string kind;
        if (!text_at(static_cast<unsigned>(i), kind)) return std::nullopt;
        JSCValue* v = jsc_value_object_get_property_at_index(message, static_cast<unsigned>(i + 1));
        // The value at i+1 may be missing. PageValueOf then gives Null, unless the kind is
        // undefined.
        call.args.push_back(gs::PageValueArg(PageValueOf(kind, v)));
        if (v) g_object_unref(v);
    }
    return call;
}

}  // namespace gsgtk
