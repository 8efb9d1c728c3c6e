"""screens art."""


def sources():
    return {}
