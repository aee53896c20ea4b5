// A small HTTP server for tests, on 127.0.0.1 only, on a free port.
//
// GET /file/<name> answers the body registered under name; /slow sends a
// long body one byte every 20 ms until the client goes; /missing answers
// 404, /fail 500, /secret 401, /empty an empty 200 and /to-ftp a redirect
// to an ftp URL. One connection at a time. While held (hold()), a request
// for /file/ is read and then waits for release() before it is answered, so
// that a test knows a download cannot have ended before that.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace test_http {

class Server {
 public:
  Server() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~Server() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    released_.notify_all();
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  void add_file(const std::string& name, const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[name] = body;
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int requests() const { return requests_; }
  // Answers to /file/ requests wait from now until release().
  void hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      held_ = false;
    }
    released_.notify_all();
  }

 private:
  void serve() {
    while (!stop_) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      handle(client);
      ::close(client);
    }
  }

  static bool send_all(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  static std::string answer(int code, const char* reason, const std::string& body,
                            const std::string& extra = "") {
    return "HTTP/1.1 " + std::to_string(code) + " " + reason +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
           extra + "\r\n" + body;
  }

  void handle(int client) {
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<size_t>(n));
    }
    ++requests_;
    const size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    if (path.rfind("/file/", 0) == 0) {
      std::string body;
      bool found;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        released_.wait(lock, [this] { return !held_ || stop_; });
        auto it = files_.find(path.substr(6));
        found = it != files_.end();
        if (found) body = it->second;
      }
      send_all(client, found ? answer(200, "OK", body) : answer(404, "Not Found", "no"));
    } else if (path == "/slow") {
      if (!send_all(client,
                    "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n"))
        return;
      for (int i = 0; i < 100000 && !stop_; ++i) {
        if (!send_all(client, "x")) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    } else if (path == "/missing") {
      send_all(client, answer(404, "Not Found", "missing"));
    } else if (path == "/secret") {
      send_all(client, answer(401, "Unauthorized", "who?"));
    } else if (path == "/empty") {
      send_all(client, answer(200, "OK", ""));
    } else if (path == "/to-ftp") {
      send_all(client, answer(302, "Found", "", "Location: ftp://127.0.0.1/cube.zc\r\n"));
    } else {
      send_all(client, answer(500, "Internal Server Error", "failed"));
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;  // guarded by mutex_
  std::map<std::string, std::string> files_;
  std::thread thread_;
};

}  // namespace test_http
