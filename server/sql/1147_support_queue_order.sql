-- The ticket lists read latest activity first and, among tickets of one moment, the newest number
-- first, so that a list read again comes in the same order. The indexes carry both, so the lists
-- are read in order without a sort, however many tickets share a moment.
drop index public.support_tickets_activity_idx;
create index support_tickets_activity_idx
  on public.support_tickets (last_activity_at desc nulls last, ticket_number desc nulls last);
drop index public.support_tickets_raiser_idx;
create index support_tickets_raiser_idx
  on public.support_tickets (created_by, last_activity_at desc nulls last, ticket_number desc nulls last);
