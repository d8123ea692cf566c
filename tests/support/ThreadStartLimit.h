#pragma once
// Makes thread starts fail as under a thread or process limit. The library that implements
// it defines pthread_create, and a test program that links it finds that one before the C
// library's (sanitizer runtimes, linked first, pass their calls on to it).

namespace pakton::test {

// While it lives, `allowed` more threads may start; every later start fails with EAGAIN.
class TThreadStartLimit {
public:
  explicit TThreadStartLimit(int allowed);
  ~TThreadStartLimit();
  TThreadStartLimit(const TThreadStartLimit&) = delete;
  TThreadStartLimit& operator=(const TThreadStartLimit&) = delete;

  // Starts refused so far.
  int Refused() const;
};

}  // namespace pakton::test
