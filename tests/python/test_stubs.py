# SPDX-License-Identifier: GPL-3.0-or-later
"""The type stubs beside the module name what the module has, with the same parameters."""

import ast
import os
import re

import pytest

import ormasto


def stub_tree():
    with open(os.path.join(os.path.dirname(ormasto.__file__), "ormasto.pyi"), encoding="utf-8") as f:
        return ast.parse(f.read())


def public(names):
    return {name for name in names if not name.startswith("_")}


def functions(body):
    return {n.name: n for n in body if isinstance(n, ast.FunctionDef) and not n.name.startswith("_")}


def module_parameters(member):
    """The parameter names of pybind11's signature line, the docstring's first."""
    signature = member.__doc__.splitlines()[0]
    inside = signature[signature.index("(") + 1 : signature.rindex(")")]
    return [name for name in re.findall(r"(?:^|, )(\w+):", inside) if name != "self"]


def stub_parameters(function):
    return [a.arg for a in function.args.args if a.arg != "self"]


TREE = stub_tree()
NET = next(n for n in TREE.body if isinstance(n, ast.ClassDef) and n.name == "Net")
CASES = [(name, getattr(ormasto, name), f) for name, f in functions(TREE.body).items()]
CASES += [("Net." + name, getattr(ormasto.Net, name), f) for name, f in functions(NET.body).items()
          if callable(getattr(ormasto.Net, name))]


def test_the_stubs_name_every_public_member_and_no_other():
    top = {n.name for n in TREE.body if isinstance(n, (ast.FunctionDef, ast.ClassDef))}
    assert top == public(dir(ormasto))
    assert set(functions(NET.body)) == public(dir(ormasto.Net))


@pytest.mark.parametrize("name, member, stub", CASES, ids=[c[0] for c in CASES])
def test_a_stub_takes_the_parameters_of_its_function(name, member, stub):
    assert stub_parameters(stub) == module_parameters(member), name


EXPERIMENTS = sorted(ormasto._defaults)


@pytest.mark.parametrize("name", EXPERIMENTS)
def test_an_experiments_stub_has_the_keywords_and_defaults_of_its_description(name):
    stub = functions(TREE.body)[name]
    defaults = dict(zip([a.arg for a in stub.args.args[-len(stub.args.defaults):]],
                        [ast.literal_eval(d) if not isinstance(d, ast.Call) else eval(ast.unparse(d))
                         for d in stub.args.defaults]))
    described = ormasto._defaults[name]
    # Beyond the description only basin's net, the module's own.
    assert set(stub_parameters(stub)) - set(described) <= {"net"}
    for keyword, default in described.items():
        assert defaults[keyword] == default, keyword
