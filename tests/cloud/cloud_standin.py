#!/usr/bin/env python3
"""A stand-in for the four cloud services on 127.0.0.1: the subset of their HTTP APIs the
wizard's uploads use, an OAuth authorisation and token endpoint that checks the PKCE
verifier, and faults on request. Prints "PORT <n>" once it listens; GET /_control/files
lists what was stored (path, size, SHA-256) and GET /_control/log the requests seen."""

import argparse, base64, hashlib, json, threading, time, urllib.parse, uuid
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

args = None
lock = threading.Lock()
files = {}           # stored path -> Blob
folders = set()
sessions = {}        # id -> {"data": Blob, "path": str}
access_tokens = set()
refresh_tokens = set()
codes = {}           # code -> (challenge, redirect_uri)
requests_seen = []
faults = []          # [mode, substring, remaining]
shared = set()


class Blob:
    """What a stored file is here: its length and SHA-256, so a package of 1 GB costs no memory."""

    def __init__(self, data=b""):
        self.size = 0
        self.hash = hashlib.sha256()
        self.append(data)

    def append(self, data):
        self.size += len(data)
        self.hash.update(data)

    def __len__(self):
        return self.size


def new_id():
    return uuid.uuid4().hex[:12]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *unused):
        pass

    # --- helpers ---
    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def answer(self, status, payload=None, headers=None):
        data = b"" if payload is None else (payload if isinstance(payload, bytes) else json.dumps(payload).encode())
        self.send_response(status)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        if payload is not None and not isinstance(payload, bytes):
            self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def authorised(self):
        value = self.headers.get("Authorization", "")
        return value.startswith("Bearer ") and value[7:] in access_tokens

    def fault(self):
        with lock:
            for fault in faults:
                if fault[1] in self.path and fault[2] > 0:
                    fault[2] -= 1
                    return fault[0]
        return None

    def link(self, tail):
        return f"{args.link_scheme}://{tail}"

    def handle_any(self, method):
        url = urllib.parse.urlsplit(self.path)
        path = urllib.parse.unquote(url.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        data = self.body()
        if path.startswith("/_control/"):
            return self.control(path)
        with lock:
            requests_seen.append({"method": method, "path": path, "size": len(data),
                                  "auth": self.headers.get("Authorization", "")})
        mode = self.fault()
        if mode == "500":
            return self.answer(500, {"error": "internal"})
        if mode == "slow":
            # Headers and a little of the body, then nothing for far longer than any client waits.
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b'{"slow": ')
            self.wfile.flush()
            time.sleep(600)
            return
        if mode == "drop":
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if path == "/authorize":
            return self.authorize(query)
        if path == "/token":
            return self.token(dict(urllib.parse.parse_qsl(data.decode())))
        service = path.split("/")[1]
        needs_auth = not path.startswith(f"/{service}/session/")
        if needs_auth and not self.authorised():
            return self.answer(401, {"error": "invalid_token"})
        handler = getattr(self, service, None)
        if handler is None:
            return self.answer(404, {"error": "unknown service"})
        with lock:
            return handler(method, path[len(service) + 1:], query, data)

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    def do_PUT(self):
        self.handle_any("PUT")

    def do_PATCH(self):
        self.handle_any("PATCH")

    # --- control and OAuth ---
    def control(self, path):
        with lock:
            if path == "/_control/files":
                return self.answer(200, {p: {"size": b.size, "sha256": b.hash.copy().hexdigest()}
                                         for p, b in files.items()})
            if path == "/_control/log":
                return self.answer(200, requests_seen)
            if path == "/_control/tokens":
                return self.answer(200, {"access": sorted(access_tokens), "refresh": sorted(refresh_tokens)})
        return self.answer(404, {})

    def authorize(self, query):
        if query.get("response_type") != "code" or query.get("code_challenge_method") != "S256" \
                or not query.get("code_challenge") or query.get("client_id") != args.client_id:
            return self.answer(400, {"error": "invalid_request"})
        redirect = query.get("redirect_uri", "")
        if not redirect.startswith("http://127.0.0.1:"):
            return self.answer(400, {"error": "invalid_redirect_uri"})
        code = new_id()
        with lock:
            codes[code] = (query["code_challenge"], redirect)
        target = redirect + "?" + urllib.parse.urlencode({"code": code, "state": query.get("state", "")})
        return self.answer(302, b"", {"Location": target})

    def token(self, form):
        with lock:
            grant = form.get("grant_type")
            if form.get("client_id") != args.client_id:
                return self.answer(401, {"error": "invalid_client"})
            if grant == "authorization_code":
                challenge, redirect = codes.pop(form.get("code", ""), (None, None))
                verifier = form.get("code_verifier", "")
                digest = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()
                if challenge is None or digest != challenge or form.get("redirect_uri") != redirect:
                    return self.answer(400, {"error": "invalid_grant"})
            elif grant == "refresh_token":
                if form.get("refresh_token") not in refresh_tokens:
                    return self.answer(400, {"error": "invalid_grant"})
            else:
                return self.answer(400, {"error": "unsupported_grant_type"})
            access, refresh = "access-" + new_id(), "refresh-" + new_id()
            access_tokens.add(access)
            refresh_tokens.add(refresh)
        return self.answer(200, {"access_token": access, "refresh_token": refresh, "expires_in": 3600,
                                 "token_type": "bearer"})

    # --- shared upload pieces ---
    def append(self, session, offset, data):
        if offset != len(session["data"]):
            return False
        session["data"].append(data)
        return True

    def whole_units(self, session, data, total, unit):
        # Every piece but the last must be a whole number of the service's units.
        return len(session["data"]) + len(data) == total or len(data) % unit == 0

    def content_range(self):
        # "bytes first-last/total"
        range_text = self.headers.get("Content-Range", "").split(" ")[-1]
        first_last, total = range_text.split("/")
        return int(first_last.split("-")[0]), int(total)

    # --- Dropbox ---
    def dropbox(self, method, path, query, data):
        arg = json.loads(self.headers.get("Dropbox-API-Arg", "{}"))
        request = json.loads(data) if path.startswith("/api") and data else {}
        if path == "/api/files/create_folder_v2":
            if request["path"] in folders:
                return self.answer(409, {"error_summary": "path/conflict/folder/"})
            folders.add(request["path"])
            return self.answer(200, {"metadata": {"path_display": request["path"]}})
        if path == "/content/files/upload":
            files["dropbox:" + arg["path"]] = Blob(data)
            return self.answer(200, {"path_display": arg["path"]})
        if path == "/content/files/upload_session/start":
            sid = new_id()
            sessions[sid] = {"data": Blob(data)}
            return self.answer(200, {"session_id": sid})
        if path in ("/content/files/upload_session/append_v2", "/content/files/upload_session/finish"):
            session = sessions.get(arg["cursor"]["session_id"])
            if session is None or not self.append(session, arg["cursor"]["offset"], data):
                return self.answer(409, {"error_summary": "incorrect_offset/"})
            if path.endswith("finish"):
                files["dropbox:" + arg["commit"]["path"]] = session["data"]
                return self.answer(200, {"path_display": arg["commit"]["path"]})
            return self.answer(200, None)
        if path == "/api/sharing/create_shared_link_with_settings":
            if "dropbox:" + request["path"] not in files:
                return self.answer(409, {"error_summary": "path/not_found/"})
            return self.answer(200, {"url": self.link("www.dropbox.com/s/" + new_id() + "/x?dl=0")})
        return self.answer(404, {"error": path})

    # --- Google Drive ---
    def gdrive(self, method, path, query, data):
        if path == "/api/files" and method == "POST":
            folder = json.loads(data)
            fid = new_id()
            folders.add(fid)
            return self.answer(200, {"id": fid, "name": folder["name"]})
        if path == "/upload/files" and query.get("uploadType") == "multipart":
            boundary = self.headers.get("Content-Type").split("boundary=")[1].strip('"').encode()
            parts = data.split(b"--" + boundary)
            content = parts[2].split(b"\r\n\r\n", 1)[1][:-2]
            meta = json.loads(parts[1].split(b"\r\n\r\n", 1)[1])
            fid = new_id()
            files["gdrive:" + fid] = Blob(content)
            return self.answer(200, {"id": fid, "parents": meta.get("parents")})
        if path == "/upload/files" and query.get("uploadType") == "resumable":
            sid = new_id()
            sessions[sid] = {"data": Blob(), "total": int(self.headers.get("X-Upload-Content-Length", -1))}
            port = self.server.server_address[1]
            return self.answer(200, b"", {"Location": f"http://127.0.0.1:{port}/gdrive/session/{sid}"})
        if path.startswith("/session/"):
            session = sessions.get(path.split("/")[2])
            first, total = self.content_range()
            if not self.authorised():
                return self.answer(401, {"error": "invalid_token"})
            if session is None or not self.whole_units(session, data, total, 262144) \
                    or not self.append(session, first, data):
                return self.answer(400, {"error": "bad range"})
            if len(session["data"]) < total:
                return self.answer(308, b"", {"Range": f"bytes=0-{len(session['data']) - 1}"})
            fid = new_id()
            files["gdrive:" + fid] = session["data"]
            return self.answer(200, {"id": fid})
        parts = path.split("/")
        if len(parts) == 5 and parts[4] == "permissions":
            shared.add(parts[3])
            return self.answer(200, {"role": "reader", "type": "anyone"})
        if len(parts) == 4 and method == "GET" and "gdrive:" + parts[3] in files:
            if parts[3] not in shared:
                return self.answer(200, {})
            return self.answer(200, {"webContentLink": self.link(f"drive.google.com/uc?id={parts[3]}&export=download")})
        return self.answer(404, {"error": path})

    # --- OneDrive ---
    def onedrive(self, method, path, query, data):
        if path == "/api/me/drive/root:/Velmora Pakton":
            return self.answer(200, {"id": "vp"}) if "vp" in folders else self.answer(404, {"error": "itemNotFound"})
        if path.endswith("/children") and method == "POST":
            request = json.loads(data)
            parent = "root" if path == "/api/me/drive/root/children" else path.split("/")[5]
            fid = "vp" if parent == "root" and request["name"] == "Velmora Pakton" else parent + "/" + request["name"]
            if fid in folders:
                return self.answer(409, {"error": "nameAlreadyExists"})
            folders.add(fid)
            return self.answer(201, {"id": fid})
        if ":/" in path and path.endswith(":/content") and method == "PUT":
            parent, name = path[len("/api/me/drive/items/"):-len(":/content")].split(":/")
            files["onedrive:" + parent + "/" + name] = Blob(data)
            return self.answer(201, {"id": parent + "/" + name})
        if path.endswith(":/createUploadSession"):
            parent, name = path[len("/api/me/drive/items/"):-len(":/createUploadSession")].split(":/")
            sid = new_id()
            sessions[sid] = {"data": Blob(), "path": parent + "/" + name}
            port = self.server.server_address[1]
            return self.answer(200, {"uploadUrl": f"http://127.0.0.1:{port}/onedrive/session/{sid}"})
        if path.startswith("/session/"):
            session = sessions.get(path.split("/")[2])
            if self.headers.get("Authorization"):
                return self.answer(400, {"error": "no authorization header on upload urls"})
            first, total = self.content_range()
            if session is None or not self.whole_units(session, data, total, 327680) \
                    or not self.append(session, first, data):
                return self.answer(416, {"error": "bad range"})
            if len(session["data"]) < total:
                return self.answer(202, {"nextExpectedRanges": [f"{len(session['data'])}-"]})
            files["onedrive:" + session["path"]] = session["data"]
            return self.answer(201, {"id": session["path"]})
        if path.endswith("/createLink"):
            item = path[len("/api/me/drive/items/"):-len("/createLink")]
            if "onedrive:" + item not in files:
                return self.answer(404, {"error": "itemNotFound"})
            return self.answer(200, {"link": {"webUrl": self.link("1drv.ms/u/s!" + new_id())}})
        return self.answer(404, {"error": path})

    # --- HiDrive ---
    def hidrive(self, method, path, query, data):
        if path == "/api/dir" and method == "GET":
            members = [{"name": "users", "path": "/users", "type": "dir"}]
            if not args.no_public:
                members.append({"name": "public", "path": "/public", "type": "dir"})
            return self.answer(200, {"path": "/", "members": members})
        if path == "/api/dir" and method == "POST":
            if query["path"] in folders:
                return self.answer(409, {"msg": "exists"})
            folders.add(query["path"])
            return self.answer(201, {"path": query["path"]})
        if path == "/api/file" and method == "POST":
            target = query["dir"] + "/" + query["name"]
            files["hidrive:" + target] = Blob(data)
            return self.answer(201, {"path": target})
        if path == "/api/file" and method == "PATCH":
            stored = files.get("hidrive:" + query["path"])
            if stored is None or int(query["offset"]) != len(stored):
                return self.answer(416, {"msg": "bad offset"})
            stored.append(data)
            return self.answer(204, None)
        if path == "/api/sharelink" and method == "POST":
            if "hidrive:" + query["path"] not in files:
                return self.answer(404, {"msg": "no file"})
            return self.answer(201, {"uri": self.link("my.hidrive.com/lnk/" + new_id())})
        return self.answer(404, {"error": path})


class Server(ThreadingHTTPServer):
    daemon_threads = True  # a slow answer must not keep the server from stopping

    def handle_error(self, request, client_address):
        pass  # a client that cancels drops its connection: nothing to report


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument("--access-token", action="append", default=[])
    parser.add_argument("--refresh-token", action="append", default=[])
    parser.add_argument("--client-id", default="pakton-test")
    parser.add_argument("--link-scheme", default="https")
    parser.add_argument("--no-public", action="store_true")
    parser.add_argument("--fail", action="append", default=[], help="MODE@PATHPART[@COUNT], MODE 500, drop or slow")
    args = parser.parse_args()
    access_tokens.update(args.access_token)
    refresh_tokens.update(args.refresh_token)
    for fault in args.fail:
        mode, part, *count = fault.split("@")
        faults.append([mode, part, int(count[0]) if count else 1])
    server = Server(("127.0.0.1", 0), Handler)
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
