// Rolldown wraps each CommonJS module (React's and React DOM's among them) in an arrow function
// that it hands, in parentheses, to its lazy-init helper: `e((e=>{…}))`. The parentheses mean
// "compile this eagerly", but the page's engine (V8 10.2) takes that hint from a parenthesized
// `function` only: an arrow is pre-parsed with the chunk and parsed again when it is called, which
// cost some 20 ms of every start for React DOM's body alone. Written as function expressions the
// bodies are compiled once. A body that reads `this`, `arguments`, `super` or `new.target` would
// change meaning and is left as it is.

export interface SyntaxNode {
  type: string;
  start: number;
  end: number;
  [key: string]: unknown;
}

const isNode = (value: unknown): value is SyntaxNode =>
  typeof value === 'object' && value !== null && typeof (value as SyntaxNode).type === 'string';

function children(node: SyntaxNode): SyntaxNode[] {
  const found: SyntaxNode[] = [];
  for (const [key, value] of Object.entries(node)) {
    if (key === 'type' || key === 'start' || key === 'end') continue;
    if (Array.isArray(value)) found.push(...value.filter(isNode));
    else if (isNode(value)) found.push(value);
  }
  return found;
}

// Whether code directly in `node` (not in a function or class body of its own) refers to the
// enclosing function's `this`, `arguments`, `super` or `new.target`.
function usesEnclosingFunction(node: SyntaxNode): boolean {
  if (node.type === 'ThisExpression' || node.type === 'Super' || node.type === 'MetaProperty') return true;
  if (node.type === 'Identifier' && node.name === 'arguments') return true;
  if (node.type === 'FunctionExpression' || node.type === 'FunctionDeclaration' || node.type === 'ClassBody') return false;
  return children(node).some(usesEnclosingFunction);
}

interface Rewrite {
  start: number;
  end: number;
  text: string;
}

// `code` with every parenthesized arrow body handed as the only argument to a plain function call
// (the bundler's helpers are) rewritten as a function expression. `program` is `code` parsed (ESTree, offsets in UTF-16 code units).
export function eagerModuleBodies(code: string, program: SyntaxNode): string {
  const rewrites: Rewrite[] = [];
  const visit = (node: SyntaxNode) => {
    if (node.type === 'CallExpression') {
      const callee = node.callee as SyntaxNode;
      const args = node.arguments as SyntaxNode[];
      const body = args[0];
      if (
        callee.type === 'Identifier' &&
        args.length === 1 &&
        body.type === 'ArrowFunctionExpression' &&
        !body.async &&
        (body.body as SyntaxNode).type === 'BlockStatement' &&
        code.slice(callee.end, body.start).replace(/\s+/g, '') === '((' &&
        code.slice(body.end, node.end).replace(/\s+/g, '') === '))' &&
        !usesEnclosingFunction(body.body as SyntaxNode)
      ) {
        const params = body.params as SyntaxNode[];
        const block = body.body as SyntaxNode;
        if (code[block.start] !== '{') throw new Error(`eager module bodies: the arrow body at ${body.start} does not start where the parser says`);
        const list = params.length > 0 ? code.slice(params[0].start, params[params.length - 1].end) : '';
        rewrites.push({ start: body.start, end: block.start, text: `function(${list})` });
      }
    }
    for (const child of children(node)) visit(child);
  };
  visit(program);
  let result = code;
  for (const rewrite of rewrites.sort((a, b) => b.start - a.start)) {
    result = result.slice(0, rewrite.start) + rewrite.text + result.slice(rewrite.end);
  }
  return result;
}
