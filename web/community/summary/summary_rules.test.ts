import { describe, expect, it } from 'vitest';
import { analyzedLine, bugTriagePrompt, contributorsLine, discussionPrompt, readingLine, sentimentTag } from './summary_rules';

describe('the recap\'s texts', () => {
  it.each<[string[], string | null]>([
    [[], null],
    [['Ann'], '1 Participant: Ann'],
    [['Ann', 'Bo', 'Cy', 'Di'], '4 Participants: Ann, Bo, Cy, Di'],
    [['Ann', 'Bo', 'Cy', 'Di', 'Ed', 'Flo'], '6 Participants: Ann, Bo, Cy, Di +2'],
  ])('contributors %j', (names, expected) => {
    expect(contributorsLine(names)).toBe(expected);
  });

  it.each<[number, string, string]>([
    [0, 'Orvel AI is reading through 0 messages...', '0 Messages Analyzed'],
    [1, 'Orvel AI is reading through 1 message...', '1 Message Analyzed'],
    [2, 'Orvel AI is reading through 2 messages...', '2 Messages Analyzed'],
  ])('%i messages read and analyzed', (count, reading, analyzed) => {
    expect([readingLine(count), analyzedLine(count)]).toEqual([reading, analyzed]);
  });

  it.each([
    ['urgent', 'Urgent'],
    ['concern', 'Friction / Issue'],
    ['positive', 'Positive'],
    ['neutral', 'General'],
    ['ecstatic', 'General'],
    ['toString', 'General'],
    [undefined, 'General'],
  ])('sentiment %s is tagged %s', (sentiment, label) => {
    expect(sentimentTag(sentiment).label).toBe(label);
  });

  it('builds the follow-up prompts', () => {
    expect(bugTriagePrompt('#general', ['Crash on load', 'Fog flickers'])).toBe(
      'Here are the bugs mentioned in the #general chat:\n- Crash on load\n- Fog flickers\n\nHelp me analyze reproduction steps and triage these.',
    );
    expect(discussionPrompt('@Ann')).toBe("I'm catching up on chat in @Ann. Can you give me more context on what people are saying or help me draft a reply?");
  });
});
