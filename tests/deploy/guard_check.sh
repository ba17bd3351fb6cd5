#!/usr/bin/env bash
# scripts/check-guards on a scratch tree: a plain connection to a handler of
# the program is named and fails the check; guarded connections, forwarded
# signals and Qt's own members that nothing overrides pass. Also that the real
# tree passes.
. "$(dirname "$0")/lib.sh"

scratch=$work/project
mkdir -p "$scratch/scripts" "$scratch/src/screens"
cp "$root/scripts/check-guards" "$scratch/scripts/"
cat >"$scratch/src/screens/Screen.h" <<'CPP'
class Screen : public QDialog
{
    Q_OBJECT
public:
    class Part
    {
    };
    void done(int result) override;
signals:
    void picked(int id);
};
CPP

check() { # expectation (pass|fail), what, source of src/screens/Screen.cpp
  printf '%s\n' "$3" >"$scratch/src/screens/Screen.cpp"
  local status=0
  out=$("$scratch/scripts/check-guards" 2>&1) || status=$?
  if [ "$1" = pass ]; then
    [ "$status" = 0 ] || fail "$2: refused: $out"
  else
    [ "$status" = 1 ] || fail "$2: let through: $out"
    check_contains "$out" "src/screens/Screen.cpp:$4:" "$2: the offending line named"
  fi
  pass "$2"
}

check fail "a lambda connected plainly" 'void f() {
    connect(button, &QPushButton::clicked, this, [this] { save(); });
}' 2
check fail "a member function connected plainly, over several lines" 'void f()
{
    // connect(a, b, c, d) in a comment is no call
    QObject::connect(button, &QPushButton::clicked,
                     this, &Screen::save);
}' 4
check fail "a timer calling a member plainly" 'void f() { QTimer::singleShot(0, this, &Screen::load); }' 1
check fail "a queued call plainly" 'void f() { QMetaObject::invokeMethod(this, &Screen::load, Qt::QueuedConnection); }' 1
check fail "a Qt member that a class of the program overrides" \
  'void f() { connect(box, &QDialogButtonBox::accepted, this, &QDialog::done); }' 1
check pass "guarded connections, timers and queued calls" 'void f() {
    connectGuarded(button, &QPushButton::clicked, this, [this] { save(); });
    connectGuarded(button, &QPushButton::clicked, [this] { save(); });
    QTimer::singleShot(0, this, guarded(this, &Screen::load));
    QMetaObject::invokeMethod(this, guarded(this, &Screen::load), Qt::QueuedConnection);
}'
check pass "a signal forwarded, and Qt members nothing overrides" 'void f() {
    connect(tree, &ClassTree::chosen, this, &Screen::picked);
    connect(timer, &QTimer::timeout, note, &QWidget::hide);
    connect(edit, &QLineEdit::textEdited, &timer, qOverload<>(&QTimer::start));
    disconnect(tree, nullptr, this, nullptr);
}'

out=$("$root/scripts/check-guards" 2>&1) || fail "the program's own sources: $out"
pass "every handler of the program is connected through the guard"
