// The stand-in AI provider that the assistant's browser tests talk to: the page's requests to the
// three providers' hosts reach it, and it answers in each provider's own streaming framing.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { routeAiProviders, startAiProvider, type AiProviderStandIn } from '../webapi/ai_provider.ts';
import { usePageFixture } from './support/page_fixture.ts';

const fixture = usePageFixture();
let ai: AiProviderStandIn;

before(async () => {
  ai = await startAiProvider();
});

after(async () => {
  await ai?.stop();
});

// What a page reads from a streamed reply: the data lines' JSON, in order.
const CHATS = [
  {
    provider: 'openai',
    url: 'https://api.openai.com/v1/chat/completions',
    headers: { Authorization: 'Bearer sk-test' },
    body: { model: 'gpt-4o', stream: true, messages: [{ role: 'system', content: 'Be brief.' }, { role: 'user', content: 'Hi' }] },
    piece: (event: any) => event.choices?.[0]?.delta?.content ?? '',
  },
  {
    provider: 'claude',
    url: 'https://api.anthropic.com/v1/messages',
    headers: { 'x-api-key': 'sk-ant', 'anthropic-version': '2023-06-01' },
    body: { model: 'claude-sonnet-4-5', stream: true, system: 'Be brief.', messages: [{ role: 'user', content: 'Hi' }] },
    piece: (event: any) => (event.type === 'content_block_delta' ? event.delta.text : ''),
  },
  {
    provider: 'gemini',
    url: 'https://generativelanguage.googleapis.com/v1beta/models/gemini-2.5-flash:streamGenerateContent?alt=sse',
    headers: { 'x-goog-api-key': 'g-key' },
    body: { systemInstruction: { parts: [{ text: 'Be brief.' }] }, contents: [{ role: 'user', parts: [{ text: 'Hi' }] }] },
    piece: (event: any) => event.candidates?.[0]?.content?.parts?.[0]?.text ?? '',
  },
] as const;

test('chats from the page reach the stand-in and stream back in each provider\'s framing', async () => {
  const context = await fixture.browser.newContext();
  await routeAiProviders(context, ai);
  const page = await context.newPage();
  await page.goto(fixture.server.url + '/index.html');
  for (const [index, chat] of CHATS.entries()) {
    ai.queue({ chunks: ['Hel', 'lo ', chat.provider] });
    const lines: string[] = await page.evaluate(async ({ url, headers, body }) => {
      const reply = await fetch(url, { method: 'POST', headers: { 'Content-Type': 'application/json', ...headers }, body: JSON.stringify(body) });
      return (await reply.text()).split('\n').filter((line) => line.startsWith('data: ') && line !== 'data: [DONE]');
    }, { url: chat.url, headers: chat.headers, body: chat.body });
    const text = lines.map((line) => chat.piece(JSON.parse(line.slice(6)))).join('');
    assert.equal(text, `Hello ${chat.provider}`);
    const seen = await ai.waitForChat(index + 1);
    assert.deepEqual({ provider: seen.provider, system: seen.system, messages: seen.messages }, { provider: chat.provider, system: 'Be brief.', messages: [{ role: 'user', content: 'Hi' }] });
  }
  assert.equal(ai.chats[2].model, 'gemini-2.5-flash');
  await context.close();
});

test('a refused chat carries the provider\'s error, and a held reply waits for the test', async () => {
  ai.clear();
  const context = await fixture.browser.newContext();
  await routeAiProviders(context, ai);
  const page = await context.newPage();
  await page.goto(fixture.server.url + '/index.html');
  ai.queue({ status: 401, error: 'invalid x-api-key' });
  let release!: () => void;
  ai.queue({ text: 'late', holdUntil: new Promise<void>((resolve) => (release = resolve)) });
  const send = () =>
    page.evaluate(async () => {
      const reply = await fetch('https://api.openai.com/v1/chat/completions', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ model: 'gpt-4o', stream: true, messages: [] }) });
      return { status: reply.status, body: await reply.text() };
    });
  const refused = await send();
  assert.equal(refused.status, 401);
  assert.equal(JSON.parse(refused.body).error.message, 'invalid x-api-key');
  const held = send();
  await ai.waitForChat(2);
  let settled = false;
  void held.then(() => (settled = true));
  await new Promise((resolve) => setImmediate(resolve));
  assert.equal(settled, false);
  release();
  assert.match((await held).body, /"late"/);
  await context.close();
});
