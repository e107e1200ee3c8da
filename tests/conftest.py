"""What the scripted tests are handed by ctest, each an option of the command
line and a fixture of the same name, and the games a case starts."""

import pytest

import tolvenix
from xdisplay import xenv

OPTIONS = {}


def given(name, what):
    """The fixture that gives the value of --NAME; a test that asks for it
    without it fails, saying what it wanted."""
    OPTIONS[name] = what

    @pytest.fixture(name=name)
    def value(request):
        v = request.config.getoption(name)
        if v is None:
            pytest.fail(f"no --{name}: {what}")
        return v
    return value


game = given("game", "the game's binary")
shortgame = given("shortgame", "the short game on the headless machine")
probe = given("probe", "the SDL host's probe, hostprobe")
fontdir = given("fontdir", "the system's folder of Hershey fonts that the game was built to look in")
debs = given("debs", "the folder the Debian package is built into")
xmotion = given("xmotion", "the sender of mouse motion through XTest, xmotion")
wlinput = given("wlinput", "the Wayland tests' mouse and keyboard, wlinput")


def pytest_addoption(parser):
    for name, what in OPTIONS.items():
        parser.addoption("--" + name, help=what)


@pytest.fixture
def start(game):
    """start(env, cwd, wrap) starts the game as tolvenix.start does, on the
    test's X server unless env says otherwise; none outlives the case."""
    games = []

    def started(env=None, cwd=None, wrap=()):
        games.append(tolvenix.start(game, env or xenv(), cwd, wrap))
        return games[-1]
    yield started
    for p in games:
        if p.poll() is None:
            p.kill()
            p.wait()
