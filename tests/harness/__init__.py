"""The test harness: drives the shells the way a person would, on displays and desktops of
its own, and asks the product (gameshell-check) whatever it needs to know about a layout or
a rule. One module a job; everything a test uses is reachable from the package itself:

    sys.path.insert(0, "<repository>/tests")
    import harness as gd
"""

from .desktop import A11yBus, SessionBus, at_point, private_home, recording_desktop
from .display import SwaySession, XSession
from .input import (activate, click, drag, focused, key, move, pointer, press_page_button,
                    screen_size, tab_index, wait_focus)
from .processes import chromium, process_tree, processes, read_lines, run, stop_group, write_exec
from .product import (CHECK, ROOT, Placed, demo_source, layout, load_handover_cases,
                      load_login_texts, load_tray_menu, placed, placement, read_config, stage,
                      tray_menu_position, write_config)
from .results import Results, keep_x_shot
from .servers import serve_folder, serve_page
from .shell import Copy, Shell
from .shots import (CONVERT, Picture, Shot, clear_and_opaque, close_colour, hex_colour, wait_screen_still,
                    wait_shot)
from .waits import WaitTimeout, expect, holds, wait_for, wait_still
from .x11 import (ask_maximise, geometry, is_viewable, net_wm_state, selection_owner,
                  send_client_message, title, wait_title, window_role, xlib)

