// window.external as a script engine reaches it: the document asks the UI handler for its
// external object, then GetIDsOfNames and Invoke with the arguments a page passes.
#include "../support/BrowserTestSupport.h"

#include "core/app/ConfigStore.h"
#include "../../common/PageValueCases.h"
#include "win32/browser/CDocHostUIHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace browsertest;

namespace {

// A script value.
struct Value {
    // Owns v: the destructor clears it and copies go through VariantCopy, so a copied BSTR is a
    // new allocation and a copied IDispatch gains a reference.
    VARIANT v;
    Value() { ::VariantInit(&v); }
    explicit Value(const wchar_t* s) : Value() {
        V_VT(&v) = VT_BSTR;
        // A null source gives VT_BSTR with a null pointer, which set_name turns into empty text,
        // as the "null string" case below expects.
        V_BSTR(&v) = s ? ::SysAllocString(s) : nullptr;
    }
    static Value Long(LONG n) {
        Value x;
        V_VT(&x.v) = VT_I4;
        V_I4(&x.v) = n;
        return x;
    }
    static Value Double(double d) {
        Value x;
        V_VT(&x.v) = VT_R8;
        V_R8(&x.v) = d;
        return x;
    }
    static Value Bool(bool b) {
        Value x;
        V_VT(&x.v) = VT_BOOL;
        V_BOOL(&x.v) = b ? VARIANT_TRUE : VARIANT_FALSE;
        return x;
    }
    static Value Null() {
        Value x;
        V_VT(&x.v) = VT_NULL;
        return x;
    }
    static Value Object(IDispatch* d) {
        Value x;
        V_VT(&x.v) = VT_DISPATCH;
        V_DISPATCH(&x.v) = d;
        // The reference taken here is dropped by VariantClear in the destructor, which keeps
        // AddRef and Release balanced for objects that count.
        if (d) d->AddRef();
        return x;
    }
    // Delegating to the default constructor starts v as VT_EMPTY, so VariantCopy never clears
    // uninitialised memory.
    Value(const Value& o) : Value() { ::VariantCopy(&v, const_cast<VARIANT*>(&o.v)); }
    Value& operator=(const Value& o) {
        // Self-assignment is skipped because clearing v first would destroy the source before it
        // is copied.
        if (this != &o) {
            ::VariantClear(&v);
            ::VariantCopy(&v, const_cast<VARIANT*>(&o.v));
        }
        return *this;
    }
    ~Value() { ::VariantClear(&v); }
};

// A script object with no value of its own: it has no string form.
class PlainObject : public IDispatch {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        *out = (iid == IID_IUnknown || iid == IID_IDispatch) ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // The object lives on the test's stack, so the counts are fixed numbers and Release never
    // deletes it.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    // Every name lookup and every invocation, the default value included, fails, so the object
    // offers nothing from which text could be taken.
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
};

// A page's script on a host inside a shell window.
class Page {
public:
    // Each step uses EXPECT rather than ASSERT because a fatal assertion cannot return from a
    // constructor; a failure is recorded and the remaining steps still run.
    explicit Page(gs::BridgeWindow kind) : dlg(std::make_unique<HostDialog>(kind)) {
        InitOle();
        EXPECT_TRUE(dlg->Open());
        EXPECT_TRUE(
            dlg->browser.CreateFromControl(0, 24, 300, 200, dlg.get(), dlg->BrowserId(), "http://127.0.0.1:9/"));
        // The control's NavigateComplete2 for the top-level document fills the table.
        IDispatch* top = ControlDispatch(dlg->browser);
        EXPECT_EQ(FiredEvent::WindowAndUrl(top, L"http://127.0.0.1:9/")
                      .FireAt(dlg->browser.EventSink(), DISPID_NAVIGATECOMPLETE2),
                  S_OK);
        // What the document does: the UI handler's IDocHostUIHandler, then GetExternal.
        ComPtr<IDocHostUIHandler> ui;
        EXPECT_EQ(dlg->browser.UIHandler()->QueryInterface(IID_IDocHostUIHandler, ui.PutVoid()), S_OK);
        EXPECT_EQ(ui->GetExternal(&external), S_OK);
        // Clears what setup recorded, so each test sees only the calls and refreshes its own
        // script calls cause.
        dlg->calls.clear();
        dlg->browser.refreshes = 0;
    }
    ~Page() {
        // Destroys the window only if one exists, since a test may already have destroyed it or
        // reset dlg.
        if (dlg && dlg->m_hWnd) dlg->DestroyWindow();
    }

    DISPID Id(const wchar_t* name) {
        // GetIDsOfNames takes writable strings, so the name is copied into a buffer the test owns.
        std::wstring copy(name);
        LPOLESTR names[] = {&copy[0]};
        // -7 lies outside the registered ids, so tests can see that a failed lookup leaves the id
        // untouched.
        DISPID id = -7;
        last_names_hr = external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        return id;
    }
    // external.name(args...), script order.
    HRESULT Call(const wchar_t* name, std::vector<Value> args = {}, VARIANT* result = nullptr,
                 WORD flags = DISPATCH_METHOD) {
        // A failed lookup returns its HRESULT without invoking, so an unknown name never reaches
        // Invoke.
        const DISPID id = Id(name);
        if (FAILED(last_names_hr)) return last_names_hr;
        return CallId(id, args, result, flags);
    }
    HRESULT CallId(DISPID id, std::vector<Value>& args, VARIANT* result, WORD flags = DISPATCH_METHOD) {
        std::vector<VARIANT> rgvarg;
        // IDispatch takes arguments right to left, so script order a, b becomes rgvarg {b, a}. The
        // entries are shallow copies: args keeps ownership and must outlive the call.
        for (auto it = args.rbegin(); it != args.rend(); ++it) rgvarg.push_back(it->v);  // last first
        // There are no named arguments. Zero arguments pass a null array with a count of 0.
        DISPPARAMS dp{rgvarg.empty() ? nullptr : rgvarg.data(), nullptr, static_cast<UINT>(rgvarg.size()), 0};
        EXCEPINFO ei{};
        UINT argerr = 0;
        return external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp, result, &ei, &argerr);
    }

    std::unique_ptr<HostDialog> dlg;
    // Borrowed from GetExternal and never released here.
    IDispatch* external = nullptr;
    // Result of the latest Id lookup, which tests read right after calling Id.
    HRESULT last_names_hr = S_OK;
};

class ScriptBridge : public ::testing::Test {
protected:
    void SetUp() override { InitOle(); }
};

}  // namespace

TEST_F(ScriptBridge, NamesMatchExactlyAndInRegistrationOrder) {
    Page page(gs::BridgeWindow::Login);
    // Ids follow this order, so home is 1000 and get_mini_ver, the ninth, is 1008.
    const wchar_t* names[] = {L"home",        L"set_name",    L"show_game",  L"close_login", L"show_login",
                              L"clear_cache", L"full_screen", L"set_window", L"get_mini_ver"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(page.Id(names[i]), 1000 + i) << i;
        EXPECT_EQ(page.last_names_hr, S_OK);
    }
    // Other case, near misses, empty, a character the code page lacks: E_FAIL, id untouched.
    for (const wchar_t* name :
         {L"Home", L"HOME", L"home ", L" home", L"show-game", L"", L"主页", L"h\u00F6me", L"home\U0001F600"}) {
        EXPECT_EQ(page.Id(name), -7);
        EXPECT_EQ(page.last_names_hr, E_FAIL);
    }
    DISPID id = -7;
    // A null name array and a null first name both fail.
    EXPECT_EQ(page.external->GetIDsOfNames(IID_NULL, nullptr, 1, 0, &id), E_FAIL);
    LPOLESTR null_name[] = {nullptr};
    EXPECT_EQ(page.external->GetIDsOfNames(IID_NULL, null_name, 1, 0, &id), E_FAIL);
    // Only the first name counts.
    OLECHAR a[] = L"get_mini_ver", b[] = L"nonsense";
    LPOLESTR two[] = {a, b};
    DISPID ids[2] = {-7, -7};
    // With two names, only ids[0] is filled and ids[1] keeps its marker, yet the call still
    // reports success.
    EXPECT_EQ(page.external->GetIDsOfNames(IID_NULL, two, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 1008);
    EXPECT_EQ(ids[1], -7);
}

TEST_F(ScriptBridge, WrongArgumentCountsOrIdsFailAndDoNothing) {
    Page page(gs::BridgeWindow::Login);
    struct Case {
        const wchar_t* name;
        size_t args;
    };
    // Each pairing is a count the method rejects. show_game, which takes one argument later, is
    // tried both below and above it.
    for (const Case& c : {Case{L"home", 1}, Case{L"show_game", 0}, Case{L"show_game", 2}, Case{L"set_window", 1},
                          Case{L"close_login", 1}, Case{L"get_mini_ver", 1}, Case{L"clear_cache", 3}}) {
        SCOPED_TRACE(std::to_string(c.args));
        Value result;
        EXPECT_EQ(page.Call(c.name, std::vector<Value>(c.args, Value(L"x")), &result.v), E_FAIL);
        // A rejected call writes no result.
        EXPECT_EQ(V_VT(&result.v), VT_EMPTY);
    }
    std::vector<Value> none;
    // 999 and 1009 sit just outside the registered range 1000 to 1008, and -1 and 0 lie further
    // out.
    for (DISPID id : {999, 1009, -1, 0}) EXPECT_EQ(page.CallId(id, none, nullptr), E_FAIL) << id;
    // No rejected call reached the window or reloaded the page.
    EXPECT_TRUE(page.dlg->calls.empty());
    EXPECT_EQ(page.dlg->browser.refreshes, 0);
}

TEST_F(ScriptBridge, ArgumentsArriveAsNarrowText) {
    Page page(gs::BridgeWindow::Game);
    PlainObject object;
    struct Case {
        const char* name;
        Value arg;
        HRESULT hr;
        std::string call;
    };
    // Strings, numbers, booleans and empty values become text. Objects, a null object and VT_NULL
    // fail with E_FAIL and reach the window not at all.
    Case cases[] = {
        {"string", Value(L"http://127.0.0.1:9/game.htm"), S_OK, "SetTitleText http://127.0.0.1:9/game.htm"},
        {"chinese", Value(L"http://127.0.0.1:9/游戏?名=张三"), S_OK,
         "SetTitleText " + Gbk(L"http://127.0.0.1:9/游戏?名=张三")},
        {"number", Value::Long(42), S_OK, "SetTitleText 42"},
        {"negative", Value::Long(-7), S_OK, "SetTitleText -7"},
        {"double", Value::Double(2.5), S_OK, "SetTitleText 2.5"},
        {"bool", Value::Bool(true), S_OK, "SetTitleText -1"},  // no alphabetic booleans
        {"empty string", Value(L""), S_OK, "SetTitleText "},
        {"null string", Value(nullptr), S_OK, "SetTitleText "},
        {"undefined", Value(), S_OK, "SetTitleText "},
        {"object", Value::Object(&object), E_FAIL, ""},
        {"null object", Value::Object(nullptr), E_FAIL, ""},
        {"null", Value::Null(), E_FAIL, ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.dlg->calls.clear();
        // The type is recorded before the call so the test can show that conversion works on a
        // copy, not on the caller's variant.
        const VARTYPE type = V_VT(&c.arg.v);
        EXPECT_EQ(page.Call(L"set_name", {c.arg}), c.hr);
        EXPECT_EQ(page.dlg->calls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
        EXPECT_EQ(V_VT(&c.arg.v), type);  // the caller's value is left as it was
    }
    // A value passed by reference is read through.
    BSTR text = ::SysAllocString(L"byref");
    Value ref;
    // VT_BYREF makes the variant hold a pointer to the test's BSTR. Copying it into the argument
    // vector copies that pointer, not the string.
    V_VT(&ref.v) = VT_BSTR | VT_BYREF;
    V_BSTRREF(&ref.v) = &text;
    page.dlg->calls.clear();
    EXPECT_EQ(page.Call(L"set_name", {ref}), S_OK);
    EXPECT_EQ(page.dlg->calls, std::vector<std::string>{"SetTitleText byref"});
    // ref is reset to empty before the string is freed, so it no longer points at text about to go
    // away.
    V_VT(&ref.v) = VT_EMPTY;
    ::SysFreeString(text);
}

std::wstring WideFromUtf8(const std::string& text) {
    // The converted text must fit in 256 wide characters, terminator included.
    wchar_t buf[256] = {};
    ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, buf, 256);
    return buf;
}

// The shared page-value table, each value as a script engine hands it over (whole numbers
// within 32 bits as VT_I4, other numbers as VT_R8). The variant conversion itself must give
// the table's text too: it is the reference the core's rule follows.
TEST_F(ScriptBridge, PageValuesGiveTheSharedTablesText) {
    Page page(gs::BridgeWindow::Game);
    const auto cases = gstest::LoadPageValueCases("../fixtures/page-values/cases.txt");  // run from tests/win32
    // Requiring at least 15 cases keeps a missing or cut-short fixture from passing with little or
    // nothing checked.
    ASSERT_GE(cases.size(), 15u);
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value arg;
        if (c.kind == "boolean") {
            arg = Value::Bool(c.value == "1");
        } else if (c.kind == "number") {
            const double d = std::strtod(c.value.c_str(), nullptr);
            // A value counts as whole when it survives a round trip through LONG, except negative
            // zero, which would come back as 0 and lose its sign: 3 gives VT_I4 3, while 2.5 and
            // -0 give VT_R8.
            const bool whole = d == static_cast<double>(static_cast<LONG>(d)) && !(d == 0 && std::signbit(d));
            arg = whole ? Value::Long(static_cast<LONG>(d)) : Value::Double(d);
        } else if (c.kind == "string") {
            arg = Value(WideFromUtf8(c.value).c_str());
        } else if (c.kind == "null") {
            arg = Value::Null();
        } else if (c.kind != "undefined") {
            continue;  // an object's text is the script engine's own string form
        }
        ++run;
        // Table text is UTF-8. It goes to wide text, then through Gbk to the narrow form the
        // window receives.
        const std::string want = Gbk(WideFromUtf8(c.text).c_str());
        page.dlg->calls.clear();
        EXPECT_EQ(page.Call(L"set_name", {arg}), c.fails ? E_FAIL : S_OK);
        EXPECT_EQ(page.dlg->calls,
                  c.fails ? std::vector<std::string>{} : std::vector<std::string>{"SetTitleText " + want});

        VARIANT copy;
        ::VariantInit(&copy);
        // Flags 0 asks for default conversion. Its output must match the same text, tying the
        // table to the system's own variant rules.
        const HRESULT hr = ::VariantChangeType(&copy, &arg.v, 0, VT_BSTR);
        EXPECT_EQ(SUCCEEDED(hr), !c.fails);
        if (SUCCEEDED(hr)) {
            // A null BSTR counts as empty text.
            EXPECT_EQ(Gbk(V_BSTR(&copy) ? V_BSTR(&copy) : L""), want);
        }
        ::VariantClear(&copy);
    }
    // run counts only the cases actually sent to set_name.
    EXPECT_GE(run, 13);
}

TEST_F(ScriptBridge, MethodsActOnlyOnTheWindowTheyAreMeantFor) {
    struct Case {
        gs::BridgeWindow window;
        std::vector<std::string> calls;  // after every method, in table order
    };
    const std::string title = Gbk(L"标题");
    // Login acts on show_game, close_login and show_login, Game acts on set_name, full_screen and
    // set_window, and None acts on none. Every call still returns S_OK.
    Case cases[] = {
        // A bare name from a web page is a web address.
        {gs::BridgeWindow::Login, {"ShowGame http://g", "ShowBackground 6", "ShowBackground 1"}},
        {gs::BridgeWindow::Game, {"SetTitleText " + title, "EnterFullScreen", "LeaveFullScreen"}},
        {gs::BridgeWindow::None, {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.window));
        // A fresh page per window, so calls and refreshes start from zero.
        Page page(c.window);
        EXPECT_EQ(page.Call(L"set_name", {Value(L"标题")}), S_OK);
        EXPECT_EQ(page.Call(L"show_game", {Value(L"g")}), S_OK);
        EXPECT_EQ(page.Call(L"close_login"), S_OK);
        EXPECT_EQ(page.Call(L"show_login"), S_OK);
        EXPECT_EQ(page.Call(L"full_screen"), S_OK);
        EXPECT_EQ(page.Call(L"set_window"), S_OK);
        EXPECT_EQ(page.dlg->calls, c.calls);
        // home reloads the calling page's own host whatever the window.
        EXPECT_EQ(page.Call(L"home"), S_OK);
        EXPECT_EQ(page.dlg->browser.refreshes, 1);
    }
}

TEST_F(ScriptBridge, AWindowThatTakesNoPageCallsIsLeftAlone) {
    InitOle();
    // A plain CDialog rather than a HostDialog, so the browser's parent is not a window that takes
    // page calls.
    CDialog plain(IDD_GAME);
    ASSERT_TRUE(plain.Create(IDD_GAME));
    CountingBrowser browser;
    ASSERT_TRUE(browser.CreateFromControl(&plain, IDC_GAME_BROWSER, "http://127.0.0.1:9/"));
    browser.RegisterExternalMethods();
    IDispatch* external = nullptr;
    browser.UIHandler()->GetExternal(&external);
    for (const wchar_t* name : {L"close_login", L"show_login", L"full_screen", L"set_window", L"home"}) {
        std::wstring n(name);
        LPOLESTR names[] = {&n[0]};
        DISPID id = 0;
        ASSERT_EQ(external->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        DISPPARAMS dp{};
        // Null result, EXCEPINFO and argument-error pointers are accepted, and each call returns
        // S_OK though the window does nothing.
        EXPECT_EQ(external->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr), S_OK);
    }
    EXPECT_EQ(browser.refreshes, 1);  // only home, on its own host
    plain.DestroyWindow();
}

TEST_F(ScriptBridge, MiniVersionIsTheOnlyResultAndTheCallerOwnsIt) {
    // The config store is one shared instance. The old version is saved here and written back at
    // the end so other tests see it unchanged.
    ConfigStore* store = ConfigStore::Instance();
    const std::string saved = store->Get("version");
    Page page(gs::BridgeWindow::Game);

    store->Set("version", Gbk(L"版本 2.0.1 测试"));
    Value first, second;
    EXPECT_EQ(page.Call(L"get_mini_ver", {}, &first.v), S_OK);
    // The same member answers both as a method call and as a property read.
    EXPECT_EQ(page.Call(L"get_mini_ver", {}, &second.v, DISPATCH_PROPERTYGET), S_OK);
    ASSERT_EQ(V_VT(&first.v), VT_BSTR);
    ASSERT_EQ(V_VT(&second.v), VT_BSTR);
    EXPECT_STREQ(V_BSTR(&first.v), L"版本 2.0.1 测试");
    EXPECT_NE(V_BSTR(&first.v), V_BSTR(&second.v));  // a fresh string for each caller
    ::VariantClear(&first.v);
    EXPECT_STREQ(V_BSTR(&second.v), L"版本 2.0.1 测试");

    // Longer than a 260-byte buffer: returned whole.
    store->Set("version", std::string(300, 'v'));
    Value longer;
    EXPECT_EQ(page.Call(L"get_mini_ver", {}, &longer.v), S_OK);
    EXPECT_EQ(std::wstring(V_BSTR(&longer.v)), std::wstring(300, L'v'));

    store->Set("version", "");
    Value empty;
    EXPECT_EQ(page.Call(L"get_mini_ver", {}, &empty.v), S_OK);
    ASSERT_EQ(V_VT(&empty.v), VT_BSTR);
    // Empty config text gives a zero-length BSTR, not VT_EMPTY.
    EXPECT_EQ(::SysStringLen(V_BSTR(&empty.v)), 0u);
    EXPECT_EQ(page.Call(L"get_mini_ver", {}, nullptr), S_OK);  // nowhere to put it: fine

    // The other methods leave the result as the caller set it.
    Value untouched = Value::Long(77);
    EXPECT_EQ(page.Call(L"set_name", {Value(L"t")}, &untouched.v), S_OK);
    EXPECT_EQ(V_VT(&untouched.v), VT_I4);
    EXPECT_EQ(V_I4(&untouched.v), 77);
    store->Set("version", saved);
}

TEST_F(ScriptBridge, IsAPlainDispatchWithoutCountOrTypes) {
    Page page(gs::BridgeWindow::Game);
    IDispatch* external = page.external;
    // external is the bridge object held by the UI handler itself, not a separate wrapper.
    EXPECT_EQ(external, static_cast<IDispatch*>(&page.dlg->browser.UIHandler()->Bridge()));
    // out starts at a non-null marker, so the test sees QueryInterface write both the pointer on
    // success and nullptr on failure.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(external->QueryInterface(IID_IDispatch, &out), S_OK);
    EXPECT_EQ(out, external);
    EXPECT_EQ(external->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, external);
    EXPECT_EQ(external->QueryInterface(IID_IOleObject, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // AddRef and Release both return 0 however often they are called, so releasing more than
    // adding does not end the bridge.
    EXPECT_EQ(external->AddRef(), 0u);
    EXPECT_EQ(external->Release(), 0u);
    EXPECT_EQ(external->Release(), 0u);
    // 99 and the pointer 1 are markers that E_NOTIMPL must leave unwritten.
    UINT count = 99;
    EXPECT_EQ(external->GetTypeInfoCount(&count), E_NOTIMPL);
    EXPECT_EQ(count, 99u);
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(external->GetTypeInfo(0, 0, &info), E_NOTIMPL);
    EXPECT_EQ(info, reinterpret_cast<ITypeInfo*>(1));
    // Still answering after all that.
    EXPECT_EQ(page.Id(L"set_window"), 1007);
}

TEST_F(ScriptBridge, CallsAfterTheHostIsGoneFindNoHost) {
    // The page is on the heap so its dialog can be torn down while the test keeps the handler and
    // external pointers.
    auto page = std::make_unique<Page>(gs::BridgeWindow::Login);
    CDocHostUIHandler* handler = page->dlg->browser.UIHandler();
    IDispatch* external = page->external;
    page->dlg->DestroyWindow();
    page->dlg.reset();  // window and host objects gone; the handler and bridge stay
    // The bridge's owner link was cleared along with the dialog, so the calls below find no host;
    // ~Page skips the now empty dlg.
    EXPECT_EQ(handler->Bridge().Owner(), nullptr);
    page->dlg = nullptr;
    for (const wchar_t* name : {L"home", L"close_login", L"get_mini_ver"}) {
        std::wstring n(name);
        LPOLESTR names[] = {&n[0]};
        DISPID id = 0;
        ASSERT_EQ(external->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        DISPPARAMS dp{};
        Value result;
        // Each call still succeeds while doing nothing without a host. Any result written is
        // cleared by Value's destructor.
        EXPECT_EQ(external->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, &result.v, nullptr, nullptr), S_OK);
    }
}
