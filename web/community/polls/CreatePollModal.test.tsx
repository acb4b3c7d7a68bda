import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const fakes = vi.hoisted(() => ({ api: { createPoll: vi.fn() } }));
vi.mock('../../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));

const { CreatePollModal } = await import('./CreatePollModal');

async function flush() {
  for (let i = 0; i < 5; i += 1) await act(async () => undefined);
}

function renderModal() {
  const props = { isOpen: true, onClose: vi.fn(), appId: 'vantrel', appName: 'Vantrel', onPollCreated: vi.fn() };
  render(<CreatePollModal {...props} />);
  return props;
}

const fill = (label: string, value: string) => fireEvent.change(screen.getByPlaceholderText(label), { target: { value } });
const options = () => screen.getAllByPlaceholderText(/^Option \d+$/) as HTMLInputElement[];
const submit = () => fireEvent.submit(screen.getByText('Publish Poll').closest('form')!);

beforeEach(() => fakes.api.createPoll.mockReset());
afterEach(cleanup);

describe('the poll dialog', () => {
  it('renders nothing while closed', () => {
    render(<CreatePollModal isOpen={false} onClose={vi.fn()} appId="a" appName="A" onPollCreated={vi.fn()} />);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('keeps two to ten option fields', () => {
    renderModal();
    expect(screen.queryByTitle('Remove option')).toBeNull();
    fireEvent.click(screen.getByText('Add Another Option'));
    expect(screen.getAllByTitle('Remove option')).toHaveLength(3);
    fireEvent.change(options()[2], { target: { value: 'third' } });
    fireEvent.click(screen.getAllByTitle('Remove option')[0]);
    expect(options().map((o) => o.value)).toEqual(['', 'third']);
    expect(screen.queryByTitle('Remove option')).toBeNull();
    for (let i = 0; i < 8; i += 1) fireEvent.click(screen.getByText('Add Another Option'));
    expect(options()).toHaveLength(10);
    expect(screen.getByText('10/10 options')).toBeTruthy();
    expect(screen.queryByText('Add Another Option')).toBeNull();
  });

  it.each([
    ['ab', ['Docks', 'Cliffs'], 'Please provide a question with at least 3 characters.'],
    ['Best map?', ['Docks', '   '], 'A poll must have at least 2 valid options.'],
  ])('refuses %j with %j', async (question, answers, error) => {
    renderModal();
    fill('e.g. Which boss arena mechanic felt most challenging?', question);
    answers.forEach((answer, i) => fireEvent.change(options()[i], { target: { value: answer } }));
    submit();
    await flush();
    expect(screen.getByRole('alert').textContent).toBe(error);
    expect(fakes.api.createPoll).not.toHaveBeenCalled();
  });

  it('publishes trimmed values, hands the poll on and resets', async () => {
    fakes.api.createPoll.mockResolvedValueOnce({ id: 'p1', appId: 'vantrel', question: 'Best map?', options: [{ id: 'o1', text: 'Docks' }, { id: 'o2', text: 'Cliffs' }], isClosed: false });
    const props = renderModal();
    fill('e.g. Which boss arena mechanic felt most challenging?', '  Best map?  ');
    fill('Provide any background, patch details, or context for voters...', '   ');
    fireEvent.change(options()[0], { target: { value: ' Docks ' } });
    fireEvent.change(options()[1], { target: { value: 'Cliffs' } });
    fireEvent.click(screen.getByRole('switch'));
    submit();
    await flush();
    expect(fakes.api.createPoll).toHaveBeenCalledWith({ appId: 'vantrel', question: 'Best map?', options: ['Docks', 'Cliffs'], allowMultiple: true });
    expect(props.onPollCreated).toHaveBeenCalledWith(expect.objectContaining({ id: 'p1', question: 'Best map?', options: [{ id: 'o1', text: 'Docks' }, { id: 'o2', text: 'Cliffs' }] }));
    expect(props.onClose).toHaveBeenCalled();
    expect((screen.getByPlaceholderText('e.g. Which boss arena mechanic felt most challenging?') as HTMLInputElement).value).toBe('');
    expect(options().map((o) => o.value)).toEqual(['', '']);
  });

  it.each([
    [new Error('Only title managers can create polls'), 'Only title managers can create polls'],
    [new Error(''), 'Failed to create poll. Please try again.'],
  ])('a refused poll shows %s and keeps the input', async (failure, shown) => {
    fakes.api.createPoll.mockRejectedValueOnce(failure);
    const props = renderModal();
    fill('e.g. Which boss arena mechanic felt most challenging?', 'Best map?');
    fireEvent.change(options()[0], { target: { value: 'Docks' } });
    fireEvent.change(options()[1], { target: { value: 'Cliffs' } });
    submit();
    await flush();
    expect(screen.getByRole('alert').textContent).toBe(shown);
    expect(props.onClose).not.toHaveBeenCalled();
    expect(options().map((o) => o.value)).toEqual(['Docks', 'Cliffs']);
    expect(screen.getByText('Publish Poll')).toBeTruthy();
  });
});
