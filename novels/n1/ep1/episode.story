text mark_trust: Доверие Марка | Mark's trust
text mood: Настроение | Mood

* ChangeBGMusic theme_home
* ChangeBG street,-1
narrator: Город встретил Лину мелким дождём и запахом свежего хлеба из булочной на углу. | The city greeted Lina with a fine drizzle and the smell of fresh bread from the bakery on the corner.

* MakeSound taxi
* PanoramaTo -1;1;0.3
thought thinked: Вот он, мой новый адрес. Улица Каштановая, дом семь. | So this is my new address. Seven Chestnut Street.
thought thinked: Новая работа, новая квартира... Новая я? | A new job, a new flat... A new me?

vera happy: Лина! Ты всё-таки приехала! | Lina! You actually came!
vera surprised: Погоди... это всё твои вещи? Коробок больше, чем тебя! | Wait... are these all your things? There are more boxes than there is of you!

heroine happy: Вера! Я так рада тебя видеть. Поможешь дотащить? | Vera! I'm so glad to see you. Will you help me carry them?

vera happy: Для этого лучшие подруги и существуют. Ну, и ради пиццы потом. | That's what best friends are for. Well, that and the pizza afterwards.

* FadeInOut 0.6
* ChangeBG apartment
* MakeSound door
narrator: Квартира оказалась маленькой, но светлой: окно во всю стену и скрипучий пол, который помнил других жильцов. | The flat was small but bright: a window the width of the wall and a creaky floor that remembered other tenants.

vera thinked: Так. Кровать сюда, книги туда, а эту лампу... эту лампу лучше спрятать. | Right. The bed goes here, the books over there, and this lamp... this lamp is better hidden.
vera: Держи, это тебе. На новоселье. | Here, this is for you. A house-warming present.

* GetItem charm
heroine surprised: Стеклянная подвеска? Она как капля дождя. | A glass pendant? It looks like a raindrop.

vera happy: Бабушка говорила: капля на счастье притягивает хорошие встречи. Проверим? | My gran used to say a lucky drop draws good meetings. Shall we test it?
vera: Вечером идём в кафе внизу. Там работает самый загадочный бариста в городе. | Tonight we're going to the café downstairs. The most mysterious barista in town works there.

? e1_mood: Пойти в кафе сегодня же? | Go to the café tonight?
  - Конечно, идём! | Of course, let's go! {mood +1} -> node18
  - Я так устала... Ну ладно, ненадолго. | I'm so tired... Fine, just for a bit. -> node19

== node18
vera happy: Вот это моя Лина! Тогда переодевайся, и вперёд. | That's my Lina! Then get changed and let's go.

== node20
thought thinked: Что бы надеть? Первое впечатление бывает только однажды. | What should I wear? You only get one first impression.

* ChangeClothes_scene 0,1,2,3
* ChangeBG cafe,0.5
* ChangeBGMusic theme_cafe
* MakeSound bell
narrator: В кафе «Тихая гавань» пахло корицей. За стойкой высокий парень молча рисовал сердце на пенке. | The Quiet Harbour café smelled of cinnamon. Behind the counter a tall young man silently drew a heart in the foam.

mark: Добрый вечер. Что будете заказывать? | Good evening. What can I get you?

? e1_order: Что заказать? | What to order?
  - Капучино, пожалуйста. | A cappuccino, please. -> node28
  - Удивите меня. | Surprise me. {mark_trust +1} -> node29
  - Просто воды. | Just water. -> node30

== node28
mark: Хороший выбор. Классика не подводит. | Good choice. The classics never let you down.

== node31
* SetParamVal met_mark,1
* MakeSound cup
mark: Вы ведь новенькая? Из седьмого дома. | You're new, aren't you? From number seven.

heroine surprised: Откуда вы знаете? | How do you know?

mark happy: Видел, как вы втаскивали коробку размером с холодильник. Я Марк. | I saw you hauling a box the size of a fridge. I'm Mark.

heroine happy: Лина. И та коробка была с книгами, между прочим. | Lina. And that box was full of books, by the way.

vera thinked: Книги, значит... Марк, а ты сам что читаешь? | Books, then... Mark, what do you read yourself?

mark sad: Раньше читал много. Сейчас больше письма пишу. Себе в стол. | I used to read a lot. These days I mostly write letters. For the drawer.

* FadeInOut
* ChangeBG apartment,-0.5
* ChangeBGMusic theme_home
narrator: Ночью Лина долго не могла уснуть. Подвеска на тумбочке ловила свет фонаря. | That night Lina could not fall asleep for a long time. The pendant on the nightstand caught the light of the street lamp.

* MakeSound paper
thought surprised: Что это? Под дверью... записка? | What's that? Under the door... a note?
thought thinked: «Добро пожаловать на Каштановую. Здесь дожди к счастью». Без подписи. | "Welcome to Chestnut Street. Here, the rain is good luck." No signature.
-> end

== node29
mark surprised: Удивить? Меня об этом давно не просили. | Surprise you? Nobody has asked me that in a long time.
mark happy: Тогда лавандовый раф. Если не понравится, следующий за мой счёт. | Then a lavender latte. If you don't like it, the next one is on me.
-> node31

== node30
mark thinked: Воды... Понял. Иногда день такой, что ничего больше не хочется. | Water... Understood. Some days are like that: you don't want anything else.
-> node31

== node19
vera sad: Понимаю. Но один кофе ещё никого не убил. Переоденься хотя бы. | I get it. But one coffee never killed anyone. At least get changed.
-> node20

