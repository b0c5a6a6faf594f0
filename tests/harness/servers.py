"""Local HTTP servers for pages the tests hand the shell."""


def serve_page(body, content_type="text/html; charset=utf-8", port=0):
    """A local HTTP server answering every GET with body (bytes), serving from a thread of its
    own; the caller shuts it down. Raises OSError when the port is taken."""
    import http.server
    import threading

    class Page(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(200)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Page)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def serve_folder(folder, port=0):
    """A local HTTP server for the files of `folder` on 127.0.0.1, reached by two origins
    (http://127.0.0.1:PORT and http://localhost:PORT), serving from a thread of its own; the
    caller shuts it down. A file ending in ".bin" goes as an attachment (a download).
    `server.requests` lists the paths asked for, in order."""
    import http.server
    import threading

    class Files(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=folder, **kwargs)

        def end_headers(self):
            if self.path.split("?")[0].endswith(".bin"):
                self.send_header("Content-Disposition", 'attachment; filename="payload.bin"')
            self.send_header("Cache-Control", "no-store")
            super().end_headers()

        def do_GET(self):
            server.requests.append(self.path)
            super().do_GET()

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Files)
    server.handle_error = lambda request, address: None  # a client that hung up (a cancelled download)
    server.requests = []
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server
