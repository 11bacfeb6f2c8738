-- The library: who writes titles, the copies on the shelf counted by the database from the open
-- loans whatever a client sends, the totals and archiving that loans forbid, and the refusals of
-- lending and returning. Runs in a rolled-back transaction.
begin;
select plan(40);
select * from test_support.two_schools() \gset

create function pg_temp.outcome(p_account uuid, p_statement text) returns text
language plpgsql as $$
declare
  v_outcome text;
begin
  perform test_support.act_as(p_account);
  v_outcome := test_support.outcome(p_statement);
  reset role;
  return v_outcome;
end $$;
create function pg_temp.counts(p_book uuid) returns text
language sql as $$
  select available_copies || '/' || total_copies || case when active then '' else ' archived' end
  from public.library_books where id = p_book
$$;
create function pg_temp.lend(p_book uuid, p_learner uuid, p_teacher uuid default null,
                             p_due date default current_date + 14) returns text
language sql as $$
  select format('select public.issue_library_book(%L, %L, %L, %L, %L)', p_book, p_learner, p_teacher, p_due, ' ')
$$;
create function pg_temp.open_loan(p_book uuid) returns uuid
language sql as $$
  select id from public.library_loans where book_id = p_book and status = 'issued' order by created_at limit 1
$$;

-- Titles: administrators add and edit them; the copies on the shelf are the database's.
select is(pg_temp.outcome(:'admin_a', format(
  'insert into public.library_books (school_id, title, total_copies, available_copies, created_by)
   values (%L, %L, 5, 99, %L)', :'school_a', 'Atlas', :'admin_b')), 'done', 'the administrator adds a title');
select id as atlas from public.library_books where title = 'Atlas' \gset
select is(pg_temp.counts(:'atlas'), '5/5', 'a new title has every copy on the shelf, whatever the client sent');
select is((select created_by from public.library_books where id = :'atlas'), :'admin_a'::uuid,
          'and names its creator');
select is(pg_temp.outcome(w.account, w.statement), w.outcome, w.why)
from (values
  (:'teacher_a'::uuid, format('insert into public.library_books (school_id, title, total_copies, available_copies) values (%L, %L, 1, 1)',
                              :'school_a', 'Primer'),
   '42501: new row violates row-level security policy for table "library_books"', 'a teacher cannot add a title'),
  (:'teacher_a', format('update public.library_books set title = %L where id = %L', 'Changed', :'atlas'), 'done',
   'a teacher''s edit changes nothing (checked below)'),
  (:'admin_b', format('update public.library_books set total_copies = 1 where id = %L', :'atlas'), 'done',
   'nor does another school''s administrator''s (checked below)'),
  (:'admin_a', format('delete from public.library_books where id = %L', :'atlas'),
   '42501: permission denied for table library_books', 'titles are archived, never deleted'),
  (:'admin_a', format('insert into public.library_loans (school_id, book_id, student_id, due_date) values (%L, %L, %L, current_date)',
                      :'school_a', :'atlas', :'learner_a'),
   '42501: permission denied for table library_loans', 'loans are written only by the procedures')
) w(account, statement, outcome, why);
select is((select title || ' ' || pg_temp.counts(:'atlas') from public.library_books where id = :'atlas'), 'Atlas 5/5',
          'the title is unchanged by those edits');

-- Lending and returning move the counts.
select is(pg_temp.outcome(:'admin_a', pg_temp.lend(:'atlas', :'learner_a')), 'done', 'the administrator lends a copy to a learner');
select is(pg_temp.outcome(:'admin_a', pg_temp.lend(:'atlas', null, :'teacher_a')), 'done', 'and one to a teacher');
select is(pg_temp.counts(:'atlas'), '3/5', 'two copies are out');
select is((select status || ' ' || (issue_date = current_date) || ' ' || coalesce(notes, '-') || ' ' || (issued_by = :'admin_a')
           from public.library_loans where book_id = :'atlas' and student_id = :'learner_a'),
          'issued true - true', 'the loan is issued today, blank notes as none, in the administrator''s name');
select is(pg_temp.outcome(:'admin_a', format('update public.library_books set available_copies = 5 where id = %L', :'atlas')),
          'done', 'an edit that sends the copies on the shelf');
select is(pg_temp.counts(:'atlas'), '3/5', 'does not change them');

-- The total and archiving follow the loans, in the database.
select is(pg_temp.outcome(:'admin_a', c.statement), c.outcome, c.why)
from (values
  (format('update public.library_books set total_copies = 1 where id = %L', :'atlas'),
   'P0001: Total copies cannot be less than copies currently on loan (2).', 'a total below the copies on loan is refused, naming them'),
  (format('update public.library_books set active = false where id = %L', :'atlas'),
   'P0001: Return all outstanding copies before archiving this title.', 'archiving with copies out is refused'),
  (format('update public.library_books set total_copies = 2 where id = %L', :'atlas'), 'done',
   'a total equal to the copies on loan is accepted')
) c(statement, outcome, why);
select is(pg_temp.counts(:'atlas'), '0/2', 'and leaves none on the shelf');
select is(pg_temp.outcome(:'admin_a', pg_temp.lend(:'atlas', :'learner_a')), 'P0001: No copies of this title are available.',
          'a title without a copy on the shelf is not lent');

select is(pg_temp.outcome(:'admin_a', format('select public.return_library_book(%L, %L)', pg_temp.open_loan(:'atlas'), 'Torn cover')),
          'done', 'the administrator takes a copy back');
select is((select status || ' ' || (returned_at is not null) || ' ' || notes || ' ' || (returned_by = :'admin_a')
           from public.library_loans where book_id = :'atlas' and student_id = :'learner_a'),
          'returned true Torn cover true', 'the loan is returned with its note, in the administrator''s name');
select is(pg_temp.counts(:'atlas'), '1/2', 'the copy is back on the shelf');
select is(pg_temp.outcome(:'admin_a', format('select public.return_library_book(%L, null)',
                                             (select id from public.library_loans where book_id = :'atlas' and student_id = :'learner_a'))),
          'P0001: This loan has already been returned.', 'a loan is returned once');
select is(pg_temp.outcome(:'admin_a', format('select public.return_library_book(%L, null)', pg_temp.open_loan(:'atlas'))),
          'done', 'the last copy comes back');
select is(pg_temp.outcome(:'admin_a', format('update public.library_books set active = false where id = %L', :'atlas')),
          'done', 'a title with every copy back is archived');
select is(pg_temp.outcome(:'admin_a', pg_temp.lend(:'atlas', :'learner_a')), 'P0001: This title is archived and cannot be lent.',
          'an archived title is not lent');
select is(pg_temp.outcome(:'admin_a', format('update public.library_books set active = true where id = %L', :'atlas')),
          'done', 'restoring needs no check');

-- Who lends and returns, and to whom.
insert into public.library_books (school_id, title, total_copies, available_copies) values (:'school_b', 'Bono Reader', 3, 3)
  returning id as reader_b \gset
select is(pg_temp.outcome(c.account, c.statement), c.outcome, c.why)
from (values
  (:'teacher_a'::uuid, pg_temp.lend(:'atlas', :'learner_a'), 'P0001: Only a school administrator can lend library books.',
   'a teacher cannot lend'),
  (:'admin_a', pg_temp.lend(:'reader_b', :'learner_a'), '42501: You do not have permission to use another school''s data.',
   'another school''s title is not lent'),
  (:'admin_a', pg_temp.lend(:'atlas', :'learner_b'), 'P0001: Choose one borrower: a learner or a teacher.',
   'nor to another school''s learner'),
  (:'admin_a', pg_temp.lend(:'atlas', null, :'teacher_b'), 'P0001: Choose one borrower: a learner or a teacher.',
   'nor to another school''s teacher'),
  (:'admin_a', pg_temp.lend(:'atlas', null, null), 'P0001: Choose one borrower: a learner or a teacher.', 'a loan needs a borrower'),
  (:'admin_a', pg_temp.lend(:'atlas', :'learner_a', :'teacher_a'), 'P0001: Choose one borrower: a learner or a teacher.',
   'and only one'),
  (:'admin_a', pg_temp.lend(:'atlas', :'learner_a', null, current_date - 1), 'P0001: Choose a due date from today onwards.',
   'a due date in the past is refused')
) c(account, statement, outcome, why);
select pg_temp.outcome(:'admin_a', pg_temp.lend(:'atlas', :'learner_a')) \g /dev/null
select is(pg_temp.outcome(c.account, format('select public.return_library_book(%L, null)', pg_temp.open_loan(:'atlas'))),
          c.outcome, c.why)
from (values (:'class_teacher_a'::uuid, 'P0001: Only a school administrator can return library books.', 'a class teacher cannot take a copy back'),
             (:'admin_b', '42501: You do not have permission to use another school''s data.', 'nor another school''s administrator')
) c(account, outcome, why);


-- Staff of the school read the catalogue and the loans; nobody else does.
create function pg_temp.visible(p_account uuid) returns text
language plpgsql as $$
declare
  v_seen text;
begin
  perform test_support.act_as(p_account);
  select (select count(*) from public.library_books) || ' titles, ' || (select count(*) from public.library_loans) || ' loans'
    into v_seen;
  reset role;
  return v_seen;
end $$;
select is(pg_temp.visible(r.account), r.seen, r.why)
from (values (:'teacher_a'::uuid, '1 titles, 3 loans', 'a teacher reads the school''s catalogue and loans'),
             (:'admin_b', '1 titles, 0 loans', 'another school reads only its own')) r(account, seen, why);

-- A suspended school lends nothing.
update public.schools set platform_status = 'suspended' where id = :'school_a';
select is(pg_temp.outcome(:'admin_a', pg_temp.lend(:'atlas', :'learner_a')),
          '42501: This school workspace is suspended. Changes are not allowed.', 'a suspended school lends nothing');

select * from finish();
rollback;
