// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { parseAst } from 'vite';
import { eagerModuleBodies, type SyntaxNode } from './eager_module_bodies';

const rewrite = (code: string) => eagerModuleBodies(code, parseAst(code) as unknown as SyntaxNode);

// The bundler's lazy CommonJS helper, as its runtime chunk defines it.
const HELPER = 'var e=(e,t)=>()=>(t||(e((t={exports:{}}).exports,t,t.exports),e=null),t.exports);';

describe('eagerModuleBodies', () => {
  it.each([
    ['one parameter', 'var t=e((e=>{e.a=1}));', 'var t=e((function(e){e.a=1}));'],
    ['two parameters', 'var n=e(((e,n)=>{n.exports=t()}));', 'var n=e((function(e,n){n.exports=t()}));'],
    ['no parameter', 'var n=e((()=>{x()}));', 'var n=e((function(){x()}));'],
    ['several, nested', 'var a=e((e=>{var b=e((t=>{t.b=2}))}));', 'var a=e((function(e){var b=e((function(t){t.b=2}))}));'],
    ['after text the parser counts in UTF-16', 'var s=`🎮 ⚡`,t=e((e=>{e.a=s}));', 'var s=`🎮 ⚡`,t=e((function(e){e.a=s}));'],
    ['a this inside a function of its own', 'var t=e((e=>{e.f=function(){return this}}));', 'var t=e((function(e){e.f=function(){return this}}));'],
  ])('writes a parenthesized arrow body as a function: %s', (_name, code, expected) => {
    expect(rewrite(code)).toBe(expected);
  });

  it.each([
    ['an argument without the extra parentheses', 'useEffect(()=>{run()});'],
    ['an arrow with an expression body', 'var t=e((e=>e.a));'],
    ['an async arrow', 'var t=e((async e=>{await e}));'],
    ['a second argument', 'var t=e((e=>{e.a=1}),2);'],
    ['a body that reads this', 'var t=e((e=>{e.self=this}));'],
    ['a body that reads arguments', 'function f(){return e((e=>{e.a=arguments}))}'],
    ['a this in a nested arrow', 'var t=e((e=>{e.f=()=>this}));'],
    ['a method call', 'list.map((x=>{return x}));'],
  ])('leaves %s alone', (_name, code) => {
    expect(rewrite(code)).toBe(code);
  });

  it('keeps what the wrapped modules export and when they run', () => {
    const code = `${HELPER}var order=[];var a=e((e=>{order.push('a');e.value=40}));var b=e(((e,t)=>{order.push('b');t.exports={sum:a().value+2}}));order.push('defined');var out=[b().sum,order.join()];`;
    const rewritten = rewrite(code);
    expect(rewritten).not.toContain('=>{order');
    const run = (source: string) => new Function(`${source}return out;`)();
    expect(run(rewritten)).toEqual([42, 'defined,b,a']);
    expect(run(rewritten)).toEqual(run(code));
  });
});
