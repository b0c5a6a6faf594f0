// The window/dialog layer on real windows: modal loop endings, the main window's end posting the
// quit, DDX binding, reflection, pre-translation chain and automatic centring.
#include "win32/Win32.h"

#include "resource.h"
#include "win32/framework/CWinApp.h"
#include "win32/framework/CButton.h"
#include "win32/framework/CStatic.h"
#include "win32/framework/CDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr UINT kRunStep = WM_APP + 7;

// Login template dialog that runs `step` from inside its own modal loop.
class StepDialog : public CDialog {
public:
    // Every StepDialog uses the IDD_LOGIN template, so controls such as IDC_LOGIN_CLOSE and
    // IDC_LOGIN_BROWSER exist in each test; the parent is optional and, when given, becomes the
    // dialog's owner.
    explicit StepDialog(CWnd* parent = nullptr) : CDialog(IDD_LOGIN, parent) {}
    // step runs from the modal loop when kRunStep arrives; on_init runs inside OnInitDialog,
    // before that message is even posted, so per-test setup such as subclassing controls is done
    // before any step sees the window.
    std::function<void(StepDialog&)> step;
    std::function<void(StepDialog&)> on_init;
    CButton close_button;
    // Off by default, so most dialogs leave the close control with no bound object;
    // EveryWindowFindsItsOwnObjectAndNoOtherWindowFindsOne relies on that to find an unbound
    // control.
    bool bind = false;
    int ok_calls = 0;

protected:
    void DoDataExchange() override {
        if (bind) DDX_Control(this, IDC_LOGIN_CLOSE, close_button);
    }
    BOOL OnInitDialog() override {
        // The base initialisation runs first so on_init works on a fully initialised dialog;
        // kRunStep is posted, not sent, so step waits until the modal loop pumps its queue instead
        // of running during creation.
        CDialog::OnInitDialog();
        if (on_init) on_init(*this);
        PostMessage(kRunStep);
        return TRUE;
    }
    // Counted so the reflection test can tell whether an unhandled click reached the dialog's own
    // OnOK (1) or was eaten by the child (0).
    void OnOK() override {
        ++ok_calls;
        CDialog::OnOK();
    }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        // kRunStep is handled here and never reaches CDialog; every other message goes on to the
        // base procedure unchanged.
        if (msg == kRunStep) {
            if (step) step(*this);
            return 0;
        }
        return CDialog::WindowProc(msg, wp, lp);
    }
};

// Drains a pending WM_QUIT; returns its code or -1 when none is queued.
int TakeQuit() {
    MSG msg;
    // PM_REMOVE with WM_QUIT as both filter bounds takes only a quit, leaving other queued
    // messages; -1 cannot be confused with the exit codes 0 and 7 the tests post.
    if (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return static_cast<int>(msg.wParam);
    return -1;
}

TEST(ClassLayer, ModalLoopEndsOnEndDialogAndDestroysTheWindow) {
    StepDialog dlg;
    HWND seen = nullptr;
    bool visible = false;
    dlg.step = [&](StepDialog& d) {
        seen = d.m_hWnd;
        visible = d.IsWindowVisible() != FALSE;
        d.EndDialog(42);
    };
    // The step ends the loop with 42; after DoModal returns, the window is destroyed, m_hWnd is
    // cleared and the handle no longer maps to any object.
    EXPECT_EQ(dlg.DoModal(), 42);
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(::IsWindow(seen));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandle(seen), nullptr);
    // No CWinApp main window exists in this test, so ending the dialog must post no quit.
    EXPECT_EQ(TakeQuit(), -1);
}

TEST(ClassLayer, QuitEndsNestedLoopsAndIsPostedAgain) {
    StepDialog outer;
    INT_PTR inner_result = 0;
    bool outer_alive_after_inner = false;
    outer.step = [&](StepDialog& o) {
        StepDialog inner;
        // The inner dialog's step posts quit 7: its loop ends with -1, the outer window is still
        // alive when the inner DoModal returns, and the outer loop then also ends with -1.
        inner.step = [](StepDialog&) { ::PostQuitMessage(7); };
        inner_result = inner.DoModal();
        outer_alive_after_inner = ::IsWindow(o.m_hWnd) != FALSE;
    };
    EXPECT_EQ(outer.DoModal(), -1);
    EXPECT_EQ(inner_result, -1);
    EXPECT_TRUE(outer_alive_after_inner);
    EXPECT_EQ(TakeQuit(), 7);  // still there for whatever loop encloses ours
}

TEST(ClassLayer, CloseRequestEndsDialogThroughOnCancel) {
    StepDialog dlg;
    dlg.step = [](StepDialog& d) { d.PostMessage(WM_CLOSE); };
    // WM_CLOSE takes the cancel path, so the result is IDCANCEL.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A step dialog that counts its initialisations and its modal starts.
class AheadDialog : public StepDialog {
public:
    // inits counts every OnInitDialog, inits_ahead only those run during CreateAhead, starts every
    // OnModalStart; start_result is what OnModalStart answers, and FALSE makes DoModal give -1.
    int inits = 0;
    int inits_ahead = 0;
    int starts = 0;
    BOOL start_result = TRUE;
    bool visible_at_start = false;

protected:
    BOOL OnInitDialog() override {
        ++inits;
        if (CreatingAhead()) ++inits_ahead;
        return StepDialog::OnInitDialog();
    }
    BOOL OnModalStart() override {
        ++starts;
        // Read as the modal start runs; every case expects false, so the start comes before the
        // window is shown.
        visible_at_start = IsWindowVisible() != FALSE;
        return start_result;
    }
};

TEST(ClassLayer, ADialogMadeAheadRunsModallyWithoutASecondCreation) {
    struct Case {
        const char* name;
        bool destroy_before_run;  // its window goes before DoModal
        BOOL start_result;
        INT_PTR result;
        int inits, inits_ahead, starts;
        bool same_window;
    };
    // Traces: made ahead: one init, made ahead, one start, the step ends with 5 on the same
    // window. Start refuses: -1, the step never runs, so ran stays null. Destroyed first: DoModal
    // creates a second window (2 inits, 1 ahead) and calls no OnModalStart.
    for (const Case& c : {Case{"made ahead", false, TRUE, 5, 1, 1, 1, true},
                          Case{"its start refuses", false, FALSE, -1, 1, 1, 1, false},
                          Case{"its window destroyed first", true, TRUE, 5, 2, 1, 0, false}}) {
        SCOPED_TRACE(c.name);
        AheadDialog dlg;
        dlg.start_result = c.start_result;
        ASSERT_TRUE(dlg.CreateAhead());
        const HWND made = dlg.m_hWnd;
        EXPECT_TRUE(dlg.CreatedAhead());
        EXPECT_FALSE(::IsWindowVisible(made));  // the template is not visible
        // The object already holds a window, so a second CreateAhead fails and leaves the first
        // window in place.
        EXPECT_FALSE(dlg.CreateAhead());        // one window per object
        EXPECT_EQ(dlg.starts, 0);
        if (c.destroy_before_run) {
            dlg.DestroyWindow();
            EXPECT_FALSE(dlg.CreatedAhead());
        }
        HWND ran = nullptr;
        bool visible = false;
        dlg.step = [&](StepDialog& d) {
            ran = d.m_hWnd;
            // Shown by the loop once its queue ran dry; this step was queued before that.
            visible = d.IsWindowVisible() != FALSE;
            d.EndDialog(5);
        };
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.inits, c.inits);
        EXPECT_EQ(dlg.inits_ahead, c.inits_ahead);
        EXPECT_EQ(dlg.starts, c.starts);
        // Holds in all three cases; where OnModalStart never ran, the field keeps its initial
        // false.
        EXPECT_FALSE(dlg.visible_at_start);
        EXPECT_EQ(ran == made, c.same_window);
        // ran is set only by the step, which is also the only path to result 5.
        EXPECT_EQ(ran != nullptr, c.result == 5);
        EXPECT_FALSE(visible);
        // However it ended, the window is gone and a later DoModal makes a new one.
        EXPECT_EQ(dlg.m_hWnd, nullptr);
        EXPECT_FALSE(::IsWindow(made));
        EXPECT_FALSE(dlg.CreatedAhead());
        EXPECT_EQ(TakeQuit(), -1);
    }
}

TEST(ClassLayer, DoModalRefusesADialogAlreadyMadeOtherwise) {
    AheadDialog dlg;
    // Created by plain Create rather than CreateAhead, so DoModal must refuse with -1, skip
    // OnModalStart and leave the window alive; the test destroys it itself.
    ASSERT_TRUE(dlg.Create(IDD_LOGIN));
    EXPECT_FALSE(dlg.CreatedAhead());
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));  // left as it was
    EXPECT_EQ(dlg.starts, 0);
    dlg.DestroyWindow();
}

TEST(ClassLayer, DestroyingTheMainWindowPostsQuit) {
    CWinApp app;
    struct Case {
        const char* name;
        bool is_main;
        INT_PTR result;
        int quit;
    };
    for (const Case& c : {Case{"main window", true, -1, 0}, Case{"other window", false, -1, -1}}) {
        SCOPED_TRACE(c.name);
        StepDialog dlg;
        StepDialog other;
        // Only when dlg is the main window must its destruction clear m_pMainWnd and post quit 0;
        // otherwise m_pMainWnd keeps pointing at other and nothing is queued.
        app.m_pMainWnd = c.is_main ? static_cast<CWnd*>(&dlg) : &other;
        dlg.step = [](StepDialog& d) { d.DestroyWindow(); };
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(app.m_pMainWnd, c.is_main ? nullptr : static_cast<CWnd*>(&other));
        EXPECT_EQ(TakeQuit(), c.quit);
        // Reset because other is local to this iteration; leaving it as main would keep a pointer
        // to a destroyed object in app.
        app.m_pMainWnd = nullptr;
    }
}

TEST(ClassLayer, DdxControlBindsTheTemplateControl) {
    StepDialog dlg;
    dlg.bind = true;
    bool bound = false;
    dlg.step = [&](StepDialog& d) {
        HWND item = d.GetDlgItem(IDC_LOGIN_CLOSE);
        // Binding must give one and the same result four ways: the handle, the handle-to-object
        // lookup, the control ID and the parent object.
        bound = item && d.close_button.m_hWnd == item && CWnd::FromHandle(item) == &d.close_button &&
                d.close_button.GetDlgCtrlID() == IDC_LOGIN_CLOSE && d.close_button.GetParent() == &d;
        d.EndDialog(IDOK);
    };
    dlg.DoModal();
    EXPECT_TRUE(bound);
    EXPECT_EQ(dlg.close_button.m_hWnd, nullptr);  // detached with its window
}

// Owner-drawn button that handles the reflected draw and, optionally, its own click.
class ReflectButton : public CButton {
public:
    int draws = 0;
    int clicks = 0;
    bool eat_clicks = false;

protected:
    // Clears the button-type bits and sets BS_OWNERDRAW, so the parent receives WM_DRAWITEM for
    // this button, and the class layer reflects it back here.
    void PreSubclassWindow() override { ModifyStyle(0x0F, BS_OWNERDRAW); }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        switch (msg) {
        case WM_REFLECT_BASE + WM_DRAWITEM: {
            ++draws;
            const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            ::FillRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
            return TRUE;
        }
        case WM_REFLECT_BASE + WM_COMMAND:
            if (HIWORD(wp) == BN_CLICKED) {
                ++clicks;
                // Returning 0 here stops the click; otherwise the break passes it on, and the
                // dialog ends through OnOK with IDOK.
                if (eat_clicks) return 0;
            }
            break;
        }
        return CButton::WindowProc(msg, wp, lp);
    }
};

class BrushStatic : public CStatic {
public:
    HBRUSH brush = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        // The handle returned becomes the dialog's answer to WM_CTLCOLORSTATIC; the test compares
        // the two.
        if (msg == WM_REFLECT_BASE + WM_CTLCOLORSTATIC) return reinterpret_cast<LRESULT>(brush);
        return CStatic::WindowProc(msg, wp, lp);
    }
};

TEST(ClassLayer, ChildNotificationsAreReflectedToTheChildObject) {
    for (bool eat : {true, false}) {
        SCOPED_TRACE(eat ? "child eats BN_CLICKED" : "child passes BN_CLICKED on");
        StepDialog dlg;
        ReflectButton button;
        BrushStatic label;
        button.eat_clicks = eat;
        LRESULT colour = 0;
        dlg.on_init = [&](StepDialog& d) {
            HWND item = d.GetDlgItem(IDC_LOGIN_CLOSE);
            ::SetWindowLongPtrA(item, GWLP_ID, IDOK);  // so an unhandled click reaches OnOK
            button.SubclassWindow(item);
            DDX_Control(&d, IDC_LOGIN_BROWSER, label);
            ::MoveWindow(item, 0, 0, 40, 20, TRUE);
        };
        dlg.step = [&](StepDialog& d) {
            // Showing and painting the dialog synchronously forces the owner-draw paint, so draws
            // is above zero before the step ends.
            d.ShowWindow(SW_SHOWNA);
            d.UpdateWindow();
            HDC dc = ::GetDC(label.m_hWnd);
            colour =
                d.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label.m_hWnd));
            ::ReleaseDC(label.m_hWnd, dc);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(button.m_hWnd));
            // An eaten click leaves the dialog open, so the step ends it with 5 itself.
            if (eat) d.EndDialog(5);
        };
        const INT_PTR r = dlg.DoModal();
        EXPECT_GT(button.draws, 0);
        EXPECT_EQ(button.clicks, 1);
        EXPECT_EQ(dlg.ok_calls, eat ? 0 : 1);
        EXPECT_EQ(r, eat ? 5 : IDOK);
        EXPECT_EQ(colour, reinterpret_cast<LRESULT>(label.brush));
    }
}

// Records which objects saw a message in pre-translation, and optionally eats it.
class PreButton : public CButton {
public:
    std::vector<const char*>* log = nullptr;
    bool eat = false;
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_F9) {
            log->push_back("button");
            // A TRUE answer stops the walk, so the dialog never logs the key.
            return eat;
        }
        return FALSE;
    }
};

class PreDialog : public StepDialog {
public:
    std::vector<const char*> log;
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_F9) log.push_back("dialog");
        // Logs, then defers to the base chain, which still ends the dialog on the queued WM_CLOSE.
        return StepDialog::PreTranslateMessage(msg);
    }
};

TEST(ClassLayer, PreTranslateWalksFromTargetUpToTheDialog) {
    for (bool eat : {false, true}) {
        SCOPED_TRACE(eat ? "button eats" : "button passes");
        PreDialog dlg;
        PreButton button;
        button.log = &dlg.log;
        button.eat = eat;
        dlg.on_init = [&](StepDialog& d) { button.SubclassDlgItem(IDC_LOGIN_CLOSE, &d); };
        dlg.step = [&](StepDialog& d) {
            ::PostMessageA(button.m_hWnd, WM_KEYDOWN, VK_F9, 0);
            d.PostMessage(WM_CLOSE);  // queued behind the key
        };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // The walk goes from the target window upward: the button first, then the dialog, unless
        // the button ate the key.
        std::vector<const char*> want = {"button"};
        if (!eat) want.push_back("dialog");
        EXPECT_EQ(dlg.log, want);
    }
}

TEST(ClassLayer, UnownedDialogAtOriginIsCentredInTheWorkArea) {
    RECT work;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    struct Case {
        const char* name;
        bool move_in_init;
        bool owned;
        bool centred;
    };
    // Only the plain, unowned dialog still at its origin is centred; moving it in on_init keeps it
    // at x 3, and an owned modeless dialog stays where the template put it, at the owner's left
    // edge.
    for (const Case& c : {Case{"plain", false, false, true}, Case{"moved during init", true, false, false},
                          Case{"owned, owner enabled", false, true, false}}) {
        SCOPED_TRACE(c.name);
        StepDialog owner;
        RECT r{}, owner_rect{};
        owner.step = [&](StepDialog& o) {
            // Moving the owner off the origin to (10, 10) makes its placement different from both
            // the centre and the screen origin.
            o.SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            o.GetWindowRect(&owner_rect);
            StepDialog dlg(c.owned ? &o : nullptr);
            dlg.on_init = [&](StepDialog& d) {
                if (c.move_in_init) d.SetWindowPos(nullptr, 3, 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            };
            if (c.owned) {
                // Modeless and owned: the owner stays enabled.
                if (dlg.Create(IDD_LOGIN, &o)) {
                    dlg.GetWindowRect(&r);
                    dlg.DestroyWindow();
                }
            } else {
                dlg.step = [&](StepDialog& d) {
                    d.GetWindowRect(&r);
                    d.EndDialog(0);
                };
                dlg.DoModal();
            }
            o.EndDialog(0);
        };
        owner.DoModal();
        // Integer halves of an odd width can differ by one, hence the 1-pixel tolerance: a left of
        // 100 and a right of 301 give a centre of 200, not 200.5.
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        const bool centred =
            std::abs(cx - (work.left + work.right) / 2) <= 1 && std::abs(cy - (work.top + work.bottom) / 2) <= 1;
        EXPECT_GT(r.right - r.left, 0);
        EXPECT_EQ(centred, c.centred) << r.left << "," << r.top;
        if (c.move_in_init) {
            EXPECT_EQ(r.left, 3);
        }
        if (c.owned) {
            EXPECT_EQ(r.left, owner_rect.left);  // where the template put it
        }
    }
}

// A window whose creation makes a child window of its own object, as a browser host makes its
// control's window.
class NestingWnd : public CWnd {
public:
    CWnd child;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        // The child is made while the outer window is still being created, before outer.Create
        // returns; both must still map to their own objects.
        if (msg == WM_CREATE) child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, this, 5);
        return CWnd::WindowProc(msg, wp, lp);
    }
};

DWORD WINAPI LookUpFromAnotherThread(void* arg) {
    // The result goes into io.second; the caller reads it only after waiting for the thread.
    auto* io = static_cast<std::pair<HWND, CWnd*>*>(arg);
    io->second = CWnd::FromHandle(io->first);
    return 0;
}

TEST(ClassLayer, EveryWindowFindsItsOwnObjectAndNoOtherWindowFindsOne) {
    NestingWnd outer;
    ASSERT_TRUE(outer.Create(nullptr, "outer", WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0));
    ASSERT_NE(outer.child.m_hWnd, nullptr);
    // Made by the dialog manager or by hand, with no object bound: nothing.
    StepDialog dlg;
    HWND unbound = nullptr;
    // Preset to a non-null object, so a null later proves the lookup really ran and found nothing.
    CWnd* unbound_object = &outer;
    dlg.step = [&](StepDialog& d) {
        unbound = d.GetDlgItem(IDC_LOGIN_CLOSE);
        unbound_object = CWnd::FromHandle(unbound);
        d.EndDialog(0);
    };
    dlg.DoModal();
    // Made directly through the API with no object, so the lookup must return null even though its
    // parent has one.
    HWND plain = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, outer.m_hWnd, nullptr, nullptr, nullptr);
    struct Case {
        const char* name;
        HWND hwnd;
        CWnd* want;
    };
    for (const Case& c :
         {Case{"outer", outer.m_hWnd, &outer}, Case{"child made during its creation", outer.child.m_hWnd, &outer.child},
          Case{"plain window made later", plain, nullptr}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CWnd::FromHandle(c.hwnd), c.want);
        // The same answer on a thread that owns no window.
        std::pair<HWND, CWnd*> io{c.hwnd, &outer};
        HANDLE thread = ::CreateThread(nullptr, 0, &LookUpFromAnotherThread, &io, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        ::WaitForSingleObject(thread, INFINITE);
        ::CloseHandle(thread);
        EXPECT_EQ(io.second, c.want);
    }
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(unbound_object, nullptr) << "a dialog control nobody bound";
    HWND child = outer.child.m_hWnd;
    // Destroying outer also destroys its child; the lookup for the old child handle must return
    // null, and the child object's m_hWnd must be cleared.
    outer.DestroyWindow();
    EXPECT_EQ(CWnd::FromHandle(child), nullptr) << "gone with its parent";
    EXPECT_EQ(outer.child.m_hWnd, nullptr);
}

}  // namespace
