"""promo art."""


def sources():
    return {}
